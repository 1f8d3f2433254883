// The "Check local page" and "Check internet page" pages: harvesting the
// anchor links of a page, pruning and saving them, and handing them to the
// check run.

#include "tform1.h"

#include "anchorscanner.h"
#include "bytetext.h"
#include "hiddenbuffers.h"
#include "httpcomponent.h"
#include "linebuffer.h"
#include "linkfile.h"
#include "pagetext.h"
#include "urllistmodel.h"
#include "workingfiles.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace {

// Each entry keeps its bytes as harvested; the list shows them decoded.
void appendEntry(QListWidget &list, const QByteArray &link)
{
    auto *item = new QListWidgetItem(bytesForDisplay(link));
    item->setData(Qt::UserRole, link);
    list.addItem(item);
}

QByteArrayList entries(const QListWidget &list)
{
    QByteArrayList links;
    links.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        links.append(list.item(i)->data(Qt::UserRole).toByteArray());
    return links;
}

void removeSelectedEntries(QListWidget &list)
{
    // Taking the current entry out moves the current mark, and with it the
    // single selection, to a neighbour: which entries go is settled before
    // any goes, or deleting the last entry would empty the whole list.
    const QList<QListWidgetItem *> selected = list.selectedItems();
    for (int i = list.count() - 1; i >= 0; --i) {
        if (selected.contains(list.item(i)))
            delete list.takeItem(i);
    }
}

} // namespace

void TForm1::harvestInto(const QString &pageFile, QListWidget &list)
{
    const QByteArray page = loadPageText(pageFile);
    Memo4->setText(page);
    list.clear();
    for (const QByteArray &link : ScanAnchorLinks(Memo4->text()))
        appendEntry(list, link);
}

void TForm1::ObdelajHTML()
{
    harvestInto(Edit2->text(), *List1);
}

void TForm1::ObdelajHTML_HTTP()
{
    harvestInto(WorkingFiles::Body, *List2);
}

void TForm1::saveLinkList(const QListWidget &list)
{
    if (list.count() == 0)
        return;
    if (!m_services.executeFileDialog(SaveDialog1))
        return;
    writeLinkFile(SaveDialog1.fileName, entries(list));
}

// Hands a link list to the URL list through the transfer file and starts the
// check run. Links of a local page get a trailing slash; those of a web page
// stay as harvested, and the transfer file is removed afterwards.
void TForm1::fillUrlListFromTransferFile(bool fromLocalPage)
{
    const QListWidget &list = fromLocalPage ? *List1 : *List2;
    if (list.count() == 0) {
        m_services.showMessage(QStringLiteral("No links!"));
    } else {
        writeLinkFile(WorkingFiles::Transfer, entries(list));
        Memo2->clear();
        m_urlList->clear();
        Memo2->loadFile(WorkingFiles::Transfer);
        QByteArrayList captions;
        captions.reserve(Memo2->lineCount());
        for (qsizetype i = 0; i < Memo2->lineCount(); ++i) {
            QByteArray line = Memo2->line(i);
            if (line.isEmpty())
                continue;
            if (fromLocalPage && !line.endsWith('/'))
                line.append('/');
            captions.append(std::move(line));
        }
        m_urlList->appendRows(captions);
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
    saveLinkList(*List1);
}

void TForm1::Button15Click()
{
    fillUrlListFromTransferFile(true);
}

void TForm1::List1KeyUp(int key)
{
    if (key == Qt::Key_Delete)
        removeSelectedEntries(*List1);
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
    saveLinkList(*List2);
}

void TForm1::Button12Click()
{
    fillUrlListFromTransferFile(false);
}

void TForm1::List2KeyUp(int key)
{
    if (key == Qt::Key_Delete)
        removeSelectedEntries(*List2);
}
