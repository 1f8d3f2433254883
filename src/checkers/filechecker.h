#pragma once

#include "checkers/linkchecker.h"
#include "results/localfiles.h"
#include "results/runentries.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

class SkipRules;
class TargetTable;

// Local files (file: links): whether each exists (a folder stands for its
// index.html, but where only Markdown files link to it: GitHub shows the
// folder itself) and, where fragments are checked, whether it has the place
// a link's #fragment names (LocalFiles::hasPlace()). Every file is looked at
// once, whatever the links to it; the files are looked at and read on all
// cores in prepare().
class FileChecker : public LinkChecker
{
public:
    // The run's local files, which know the fragment names of the
    // documents read as inputs already.
    FileChecker(const TargetTable &targets, const QList<RunEntry> &entries, SkipRules &skips, LocalFiles &files);

    void prepare(const std::vector<int> &entries) override;
    bool settlesLocally() const override { return true; }
    bool isDone(int) const override { return true; }
    CheckResult resultOf(int entry) const override;
    void settledLocally() override { m_answers = {}; } // their names point into m_localFiles

private:
    // What a local address reaches, worked out once for all the links to it
    // (a site links to each page with many fragments).
    struct Answer
    {
        bool looked = false;
        QString skipped;          // why it is not looked at (--exclude); empty when it is
        QString file;             // LocalFiles::find(); empty: none
        bool folder = false;      // a folder, with or without its index.html
        QString missingName;      // without a file: its name...
        QString closeName;        // ...and the one close match of it in its folder
        bool listed = false;      // among the files read for their fragment names
        const LocalFiles::Places *places = nullptr; // LocalFiles::placesOf()
    };

    // The close matches of the names of files not found, each folder listed once.
    void findCloseNames(const std::vector<int> &addresses, const QStringList &paths);

    const TargetTable &m_targets;
    const QList<RunEntry> &m_entries;
    SkipRules &m_skips;
    LocalFiles &m_localFiles;
    std::vector<Answer> m_answers; // by address, from prepare() until settledLocally()
};
