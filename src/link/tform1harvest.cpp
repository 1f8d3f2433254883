// The "Check local page" and "Check internet page" pages: harvesting the
// anchor links of a page, pruning and saving them, and handing them to the
// check run.

#include "tform1.h"

#include "bytetext.h"
#include "hiddenbuffers.h"
#include "httpcomponent.h"
#include "linebuffer.h"
#include "linkfile.h"
#include "linklistmodel.h"
#include "urllistmodel.h"
#include "workingfiles.h"

#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <algorithm>
#include <functional>

namespace {

void removeSelectedEntries(QListView &view, LinkListModel &list)
{
    // Which entries go is settled before any goes: taking one out moves the
    // current mark, and with it the single selection, to a neighbour.
    QList<int> selected;
    for (const QModelIndex &index : view.selectionModel()->selectedIndexes())
        selected.append(index.row());
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    for (int row : selected)
        list.removeEntry(row);
}

// The transfer file's lines as captions: non-empty lines only, each cut to
// the line buffer's line length, and with a slash appended unless it ends
// with one.
CompactByteList withTrailingSlashes(const CompactByteList &lines)
{
    CompactByteList captions;
    captions.reserve(lines.size(), lines.buffer().size() + lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView line = lines.at(i);
        if (line.isEmpty())
            continue;
        line = line.first(qMin(line.size(), LineBuffer::MaxLineLength));
        captions.appendBytes(line);
        if (!line.endsWith('/'))
            captions.appendBytes("/");
        captions.finishEntry();
    }
    return captions;
}

} // namespace

void TForm1::harvestInto(const QString &pageFile, LinkListModel &list)
{
    // A page that cannot be read throws here, before the list changes.
    list.setEntries(Memo4->linksOf(pageFile));
}

void TForm1::ObdelajHTML()
{
    harvestInto(Edit2->text(), *m_localLinks);
}

void TForm1::ObdelajHTML_HTTP()
{
    harvestInto(WorkingFiles::Body, *m_webLinks);
}

void TForm1::saveLinkList(const LinkListModel &list)
{
    if (list.rowCount() == 0)
        return;
    if (!m_services.executeFileDialog(SaveDialog1))
        return;
    writeLinkFile(SaveDialog1.fileName, list.entries());
}

// Hands a link list to the URL list through the transfer file and starts the
// check run. Links of a local page get a trailing slash; those of a web page
// stay as harvested, and the transfer file is removed afterwards.
void TForm1::fillUrlListFromTransferFile(bool fromLocalPage)
{
    const LinkListModel &list = fromLocalPage ? *m_localLinks : *m_webLinks;
    if (list.rowCount() == 0) {
        m_services.showMessage(QStringLiteral("No links!"));
    } else {
        writeLinkFile(WorkingFiles::Transfer, list.entries());
        Memo2->clear();
        m_urlList->clear();
        Memo2->loadFile(WorkingFiles::Transfer);
        if (fromLocalPage)
            m_urlList->appendNonEmpty(withTrailingSlashes(Memo2->wholeLines()),
                                      LineBuffer::MaxLineLength + 1);
        else
            m_urlList->appendNonEmpty(Memo2->wholeLines(), LineBuffer::MaxLineLength);
        if (!fromLocalPage)
            QFile::remove(WorkingFiles::Transfer);
    }
    PageControl1->setCurrentWidget(TabSheet1);
    Button2Click();
}

void TForm1::Button10Click()
{
    if (m_services.executeFileDialog(OpenDialog2))
        Edit2->setText(OpenDialog2.fileName);
}

void TForm1::Button9Click()
{
    if (!Edit2->text().isEmpty())
        ObdelajHTML();
}

void TForm1::Button11Click()
{
    saveLinkList(*m_localLinks);
}

void TForm1::Button15Click()
{
    fillUrlListFromTransferFile(true);
}

void TForm1::List1KeyUp(int key)
{
    if (key == Qt::Key_Delete)
        removeSelectedEntries(*List1, *m_localLinks);
}

void TForm1::Button13Click()
{
    const QByteArray address = bytesFromTyped(Edit3->text());
    if (address.isEmpty())
        return;
    HTTP->get(address);
    ObdelajHTML_HTTP();
}

void TForm1::Button14Click()
{
    saveLinkList(*m_webLinks);
}

void TForm1::Button12Click()
{
    fillUrlListFromTransferFile(false);
}

void TForm1::List2KeyUp(int key)
{
    if (key == Qt::Key_Delete)
        removeSelectedEntries(*List2, *m_webLinks);
}
