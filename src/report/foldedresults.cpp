#include "report/foldedresults.h"

#include "report/brokenentries.h"

void FoldedResults::add(const CheckResult &result)
{
    const QString key = entryKey(result);
    const auto found = m_rowOf.constFind(key);
    if (found == m_rowOf.cend()) {
        m_rowOf.insert(key, m_rows.size());
        Row row;
        row.url = result.url;
        row.first = result;
        if (row.first.sources.size() > 1)
            row.first.sources.resize(1);
        row.first.sources.squeeze();
        row.results = 1;
        m_rows.append(row);
        return;
    }
    Row &row = m_rows[*found];
    if (row.results == 1) {
        row.url = pageOf(row.url).toString(); // several URLs of one page: the page
        row.fragmentLinks = row.first.url.size() != row.url.size() ? 1 : 0;
    }
    ++row.results;
    row.fragmentLinks += result.url.size() != row.url.size() ? 1 : 0;
}
