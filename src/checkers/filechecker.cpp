#include "checkers/filechecker.h"

#include "check/responsecategory.h"
#include "checkers/skiprules.h"
#include "fragment/fragmentmatch.h"
#include "inputs/targettable.h"
#include "mend/closematch.h"
#include "results/verdicts.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace {

// The most names of one folder that are looked at for a close match: a
// folder of a million files costs no more than this (and has none then).
constexpr std::size_t FolderNamesLooked = MaxCandidates + 1;

std::vector<std::string> folderNames(const QString &folder)
{
    std::vector<std::string> names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext() && names.size() < FolderNamesLooked)
        names.push_back(entries.nextFileInfo().fileName().toStdString());
    return names;
}

// The mend of a fragment (as written) by the one close match of its name,
// decoded, among a document's names; none without one.
LinkMend closeFragment(const QString &fragment, const std::vector<std::string> &names)
{
    const QByteArray written = fragment.toUtf8();
    const std::string_view name = fragmentName(std::string_view(written.constData(), std::size_t(written.size())));
    const std::optional<std::string> decoded = decodeFragment(name);
    const std::string_view looked = decoded ? std::string_view(*decoded) : name;
    const std::optional<std::string> match = closeMatch(looked, names);
    if (!match)
        return {};
    return {LinkMend::Kind::Fragment, QString::fromStdString(*match),
            QString::fromUtf8(looked.data(), qsizetype(looked.size()))};
}

} // namespace

FileChecker::FileChecker(const TargetTable &targets, const QList<RunEntry> &entries, SkipRules &skips, LocalFiles &files)
    : m_targets(targets)
    , m_entries(entries)
    , m_skips(skips)
    , m_localFiles(files)
{
}

void FileChecker::prepare(const std::vector<int> &entries)
{
    // Each address once: skipped, or looked for with the others on all
    // cores; then the fragment names of those not read as inputs, read on
    // all cores too.
    m_answers.assign(std::size_t(m_targets.addressCount()), {});
    QStringList paths;
    std::vector<int> addresses;
    for (const int entry : entries) {
        const int target = m_entries.at(entry).target;
        Answer &answer = m_answers[std::size_t(m_targets.addressOf(target))];
        if (answer.looked)
            continue;
        answer.looked = true;
        answer.skipped = m_skips.reasonOf(m_targets.at(target));
        if (!answer.skipped.isEmpty())
            continue;
        paths.append(m_targets.at(target).url.toLocalFile());
        addresses.push_back(m_targets.addressOf(target));
    }
    const QList<LocalFiles::Found> found = m_localFiles.findAll(paths);
    for (qsizetype i = 0; i < found.size(); ++i) {
        Answer &answer = m_answers[std::size_t(addresses[std::size_t(i)])];
        answer.file = found.at(i).file;
        answer.folder = found.at(i).folder;
    }
    findCloseNames(addresses, paths);

    QStringList fragmentFiles;
    for (const int entry : entries) {
        const int target = m_entries.at(entry).target;
        Answer &answer = m_answers[std::size_t(m_targets.addressOf(target))];
        if (m_targets.linkKey().keepsFragment(m_targets.at(target)) && !answer.file.isEmpty() && !answer.listed) {
            fragmentFiles.append(answer.file);
            answer.listed = true;
        }
    }
    m_localFiles.readAnchors(fragmentFiles);
    for (Answer &answer : m_answers) {
        if (answer.listed)
            answer.places = m_localFiles.placesOf(answer.file);
    }
}

void FileChecker::findCloseNames(const std::vector<int> &addresses, const QStringList &paths)
{
    QHash<QString, std::vector<std::string>> listed;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Answer &answer = m_answers[std::size_t(addresses[i])];
        if (!answer.file.isEmpty() || answer.folder)
            continue;
        const QFileInfo missing(paths.at(qsizetype(i)));
        if (missing.fileName().isEmpty())
            continue;
        const QString folder = missing.absolutePath();
        auto names = listed.find(folder);
        if (names == listed.end())
            names = listed.insert(folder, folderNames(folder));
        if (const auto match = closeMatch(missing.fileName().toStdString(), *names)) {
            answer.missingName = missing.fileName();
            answer.closeName = QString::fromStdString(*match);
        }
    }
}

CheckResult FileChecker::resultOf(int entry) const
{
    const int targetNumber = m_entries.at(entry).target;
    const LinkTarget &target = m_targets.at(targetNumber);
    const Answer &answer = m_answers[std::size_t(m_targets.addressOf(targetNumber))];
    Q_ASSERT(answer.looked); // by prepare()
    CheckResult result;
    result.finalUrl = target.text;
    if (!answer.skipped.isEmpty()) {
        result.verdict = CheckResult::Verdict::Skipped;
        result.detail = answer.skipped;
    } else if (answer.folder && m_targets.linkedOnlyFromMarkdown(targetNumber)) {
        // GitHub shows the folder, with its README: there is no page whose
        // places a fragment could name.
        result.verdict = CheckResult::Verdict::Ok;
        result.category = categoryText(ResponseCategory::Ok);
    } else if (answer.file.isEmpty()) {
        result.category = categoryText(ResponseCategory::NotFound);
        if (!answer.closeName.isEmpty())
            result.mend = {LinkMend::Kind::FileName, answer.closeName, answer.missingName};
        result.detail = result.mend.suggestedIn(QStringLiteral("no such file"));
    } else if (m_targets.linkKey().keepsFragment(target) && answer.places
               && !LocalFiles::hasPlace(*answer.places, target.fragment)) {
        result.category = categoryText(ResponseCategory::NotFound);
        result.mend = closeFragment(target.fragment, answer.places->names);
        result.detail = result.mend.suggestedIn(fragmentNotFound(target.fragment));
    } else {
        result.verdict = CheckResult::Verdict::Ok;
        result.category = categoryText(ResponseCategory::Ok);
    }
    return result;
}
