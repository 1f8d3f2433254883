// The "Check links" page: loading a URL file, the check run, and the tools
// that select, save and prune its results.

#include "tform1.h"

#include "filebytes.h"
#include "hiddenbuffers.h"
#include "httpcomponent.h"
#include "linebuffer.h"
#include "linkfile.h"
#include "responsecategory.h"
#include "responsecode.h"
#include "responsetext.h"
#include "urllistmodel.h"
#include "workingfiles.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

namespace {

// How much of the header the check reads. The code depends only on the first
// line's first character and characters 10 to 12, so a prefix gives the same
// result as the whole file, while a hostile server's endless header would
// make the buffer hold all of it.
constexpr qint64 HeaderReadLimit = 64 * 1024;

// The rows selected in `view`, top to bottom.
std::vector<int> selectedRows(const QTreeView &view)
{
    std::vector<int> rows;
    for (const QItemSelectionRange &range : view.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

void TForm1::Button3Click()
{
    if (!m_services.executeFileDialog(OpenDialog1))
        return;
    Memo2->clear();
    m_urlList->clear();
    Memo2->loadFile(OpenDialog1.fileName);
    // One row per non-empty line; the rows share the line buffer's bytes.
    m_urlList->appendNonEmpty(Memo2->wholeLines(), LineBuffer::MaxLineLength);
}

void TForm1::Button2Click()
{
    if (m_urlList->rowCount() == 0) {
        m_services.showMessage(QStringLiteral("The list is empty!"));
        return;
    }
    // The count is taken once. Other handlers run while a request waits and
    // may remove rows or refill the list: the row being checked is followed
    // by identity, its result is dropped and the run ends quietly if it is
    // gone, and the run goes on with the row below it while there is one.
    const int rows = m_urlList->rowCount();
    int next = 0;
    // The list follows the run, but scrolls at most 20 times a second: a
    // repaint per row would cost more than a fast server's answer.
    QElapsedTimer sinceScroll;
    for (int checked = 0; checked < rows && next < m_urlList->rowCount(); ++checked) {
        const QPersistentModelIndex row = m_urlList->index(next, UrlListModel::UrlColumn);
        Memo3->clear();
        if (!sinceScroll.isValid() || sinceScroll.elapsed() >= 50) {
            ListView1->scrollTo(row);
            sinceScroll.start();
        }
        HTTP->head(m_urlList->caption(row.row()));
        Memo3->load(readFileHead(WorkingFiles::Header, HeaderReadLimit).bytes);
        ProcesirajOdziv();
        if (!row.isValid())
            return;
        NarisiOdziv(row.row());
        QByteArray text;
        DekodirajOdziv(ResponseCode, text);
        m_urlList->appendResponse(row.row(), text);
        next = row.row() + 1;
    }
    if (next > 0 && next <= m_urlList->rowCount())
        ListView1->scrollTo(m_urlList->index(next - 1, UrlListModel::UrlColumn));
}

void TForm1::Button8Click()
{
    // abort() never throws, so the disconnect always runs.
    HTTP->abort();
    HTTP->disconnect();
}

void TForm1::ProcesirajOdziv()
{
    ResponseCode = readResponseCode(Memo3->text());
}

void TForm1::NarisiOdziv(int row)
{
    m_urlList->setImageIndex(row, responseCategory(ResponseCode));
}

void TForm1::DekodirajOdziv(QByteArray code, QByteArray &text)
{
    text = responseText(code);
}

void TForm1::selectCategory(int category)
{
    QItemSelection selection;
    const int rows = m_urlList->rowCount();
    for (int row = 0; row < rows;) {
        if (m_urlList->imageIndex(row) != category) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < rows && m_urlList->imageIndex(row) == category)
            ++row;
        selection.select(m_urlList->index(first, 0),
                         m_urlList->index(row - 1, UrlListModel::ColumnCount - 1));
    }
    // Select only adds: a selection made before stays.
    ListView1->selectionModel()->select(selection, QItemSelectionModel::Select);
    ListView1->setFocus();
}

void TForm1::Button4Click()
{
    selectCategory(ResponseCategory::Ok);
}

void TForm1::Button5Click()
{
    selectCategory(ResponseCategory::Other);
}

void TForm1::Button6Click()
{
    selectCategory(ResponseCategory::NotFound);
}

void TForm1::Button7Click()
{
    selectCategory(ResponseCategory::Exclamation);
}

void TForm1::Button18Click()
{
    if (!m_services.executeFileDialog(SaveDialog2))
        return;
    RichEdit1->clear();
    for (int row : selectedRows(*ListView1))
        RichEdit1->appendLine(m_urlList->caption(row));
    writeLinkFile(SaveDialog2.fileName, RichEdit1->lines());
}

void TForm1::Button16Click()
{
    m_urlList->clear();
}

void TForm1::ListView1KeyUp(int key)
{
    if (key != Qt::Key_Delete)
        return;
    const std::vector<int> rows = selectedRows(*ListView1);
    if (!rows.empty())
        m_urlList->removeRow(rows.front());
}
