#pragma once

#include "core/checkresult.h"
#include "report/folderpaths.h"
#include "report/formatwriter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// junit: a test suite per source file, named by its path relative to the
// current folder (a page by its address; "command line", "stdin"); in it a
// failing test case per distinct broken link, named by the link as written
// there, its places' lines in the failure's text (a skipped case for a
// blocked link, which no test runner counts as failed), and one passing case for a
// file with no broken link (left out with --broken-only). Test names hold no
// line and no absolute path, so a test's history survives edits above a
// link and runs on other machines.
class JunitWriter : public FormatWriter
{
public:
    explicit JunitWriter(const Settings &settings);
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    struct Case
    {
        QString name;    // the link as written
        QString message; // what failed and why
        qint64 timeMs = 0;
        QStringList places; // "docs/a.md:3:5: MESSAGE", in the order found
        bool blocked = false; // skipped, not failed
    };
    struct Suite
    {
        QString name;
        bool file = false;
        QList<Case> cases;
        QHash<QString, qsizetype> caseNamed;
    };
    Suite &suiteNamed(const QString &name, bool file);

    FolderPaths m_paths; // the current folder's, taken when the writer is made
    QList<Suite> m_suites; // in the order first found
    QHash<QString, qsizetype> m_suiteNamed;
};
