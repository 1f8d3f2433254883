#pragma once

#include "core/checkresult.h"

#include <QHash>
#include <QList>
#include <QString>

// Results folded as the broken ones are (entryKey(): the links to fragments
// of one page that say the same of it are one row), each kept with its first
// place alone: what the HTML report lists of the links that are not broken,
// without holding the millions of places a large site has.
class FoldedResults
{
public:
    struct Row
    {
        QString url;                 // the one result's; the page's, once several fold in
        CheckResult first;           // the first result, with only its first place
        qsizetype results = 0;       // the results folded in
        qsizetype fragmentLinks = 0; // of those, the links to a fragment of `url`
    };

    void add(const CheckResult &result);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
    QHash<QString, qsizetype> m_rowOf; // by entryKey()
};
