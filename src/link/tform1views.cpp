// The "Check response" and "Check options" pages: the raw header of one URL.

#include "tform1.h"

#include "bytetext.h"
#include "filebytes.h"
#include "httpcomponent.h"
#include "workingfiles.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A real header is a few kilobytes. A server that sends megabytes of header
// would freeze the window while the view lays them out: the view shows the
// start, and says where the rest is.
constexpr qint64 HeaderViewLimit = 256 * 1024;

} // namespace

void TForm1::showHeaderOf(void (HttpComponent::*request)(const QByteArray &), const QLineEdit &edit,
                          QPlainTextEdit &view)
{
    // Emptied first, so a failed request leaves the view empty.
    view.clear();
    (HTTP.get()->*request)(bytesFromTyped(edit.text()));
    const QString &headerFile = WorkingFiles::Header;
    const FileHead head = readFileHead(headerFile, HeaderViewLimit);
    QString text = headerViewText(head.bytes);
    if (head.fileSize > head.bytes.size())
        text += QStringLiteral("\n... (%1 bytes in all: the rest is in %2)").arg(head.fileSize).arg(headerFile);
    view.setPlainText(text);
}

void TForm1::Button1Click()
{
    showHeaderOf(&HttpComponent::head, *Edit1, *Memo1);
}

void TForm1::Button17Click()
{
    showHeaderOf(&HttpComponent::options, *Edit4, *Memo7);
}
