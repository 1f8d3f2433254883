#include "inputs/changedlinks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <vector>

namespace {

// Paths as git names them from the work tree's root: absolute, with the
// symbolic links of their folders resolved (a file that is itself a link
// is the link git tracks). A document's folder is looked up once.
class RealPaths
{
public:
    QString of(const QString &path)
    {
        const QString absolute =
            QDir::cleanPath(QDir::isAbsolutePath(path) ? path : m_workingFolder + u'/' + path);
        const qsizetype slash = absolute.lastIndexOf(u'/');
        const QString folder = absolute.left(slash);
        auto found = m_folders.constFind(folder);
        if (found == m_folders.cend())
            found = m_folders.insert(folder, realFolder(folder));
        return *found + absolute.sliced(slash);
    }

private:
    // A folder that is gone (the change deleted it) is named from the
    // nearest one above it that is there. "" for the root folder.
    static QString realFolder(const QString &folder)
    {
        QString real;
        qsizetype end = folder.size();
        while (end > 0) {
            real = QFileInfo(folder.left(end)).canonicalFilePath();
            if (!real.isEmpty())
                break;
            end = folder.lastIndexOf(u'/', end - 1);
        }
        if (real == u"/")
            real.clear();
        return real + folder.sliced(std::max<qsizetype>(end, 0));
    }

    QString m_workingFolder = QDir::currentPath();
    QHash<QString, QString> m_folders;
};

} // namespace

int leaveOutUnchangedDocuments(QList<CollectedInput> &inputs, const ChangedLines &changes, bool fragmentsChecked)
{
    if (changes.removedAnything(fragmentsChecked))
        return 0;
    RealPaths paths;
    const qsizetype before = inputs.size();
    inputs.removeIf([&](const CollectedInput &input) {
        return input.kind == CollectedInput::Kind::Document
               && changes.scopeOf(paths.of(input.text)) == ChangedLines::Scope::Unchanged;
    });
    return int(before - inputs.size());
}

qsizetype keepChangedLinks(LinkPlaces &places, const TargetTable &targets, const ChangedLines &changes)
{
    RealPaths paths;
    // Whether each target points at what the change took away: 0 not yet
    // asked, 1 no, 2 yes.
    std::vector<char> touched(std::size_t(targets.size()), 0);
    const auto touches = [&](int index) {
        char &known = touched[std::size_t(index)];
        if (known == 0) {
            // A fragment the run does not tell apart is one of the many the
            // target's links may have, and none is checked.
            const LinkTarget &target = targets.at(index);
            const QString fragment = targets.linkKey().keepsFragment(target) ? target.fragment : QString();
            known = target.kind == LinkTarget::Kind::File
                            && changes.touchesTarget(paths.of(target.url.toLocalFile()), fragment)
                        ? 2
                        : 1;
        }
        return known == 2;
    };
    qsizetype letGo = 0;
    for (LinkPlaces::Segment &segment : places.segments()) {
        // Only a document's segment names one (a URL's leaves it empty).
        if (segment.document.text.isEmpty() || segment.document.kind != CollectedInput::Kind::Document)
            continue;
        const QString path = paths.of(segment.document.text);
        const ChangedLines::Scope scope = changes.scopeOf(path);
        if (scope == ChangedLines::Scope::Whole)
            continue;
        const qsizetype before = segment.items.size();
        segment.items.removeIf([&](const LinkPlaces::Item &item) {
            if (item.line == 0)
                return false;
            if (scope == ChangedLines::Scope::Lines && changes.isChangedLine(path, item.line))
                return false;
            return !touches(item.target);
        });
        letGo += before - segment.items.size();
    }
    return letGo;
}
