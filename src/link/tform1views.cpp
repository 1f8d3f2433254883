// The "Check response" and "Check options" pages: the raw header of one URL.

#include "tform1.h"

#include "bytetext.h"
#include "filebytes.h"
#include "httpcomponent.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void TForm1::showHeaderOf(void (HttpComponent::*request)(const QByteArray &), const QLineEdit &edit,
                          QPlainTextEdit &view)
{
    // Emptied first, so a failed request leaves the view empty.
    view.clear();
    (HTTP.get()->*request)(bytesFromTyped(edit.text()));
    view.setPlainText(headerViewText(readFileBytes(QStringLiteral("Head.txt"))));
}

void TForm1::Button1Click()
{
    showHeaderOf(&HttpComponent::head, *Edit1, *Memo1);
}

void TForm1::Button17Click()
{
    showHeaderOf(&HttpComponent::options, *Edit4, *Memo7);
}
