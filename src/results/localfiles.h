#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The local files links point at: whether each exists (a folder stands for
// its index.html) and, for fragments, the names each defines. Every file is
// looked at once and read once however many links point at it; files are
// read on all cores.
class LocalFiles
{
public:
    explicit LocalFiles(qint64 maxBytes) : m_maxBytes(maxBytes) {}

    // What a link to `path` (absolute) reaches: the file, or a folder's
    // index.html; empty when there is none.
    QString find(const QString &path);
    // The same for many paths at once, looked at on all cores.
    QStringList findAll(const QStringList &paths);

    // The fragment names of a document already read for its links.
    void addAnchors(const QString &path, std::vector<std::string> anchors, bool hasAnchors);

    // Reads those of `paths` not yet known for their fragment names.
    void readAnchors(const QStringList &paths);

    // The sorted fragment names of the document at `path` (as find() gave
    // it), for asking hasName() many times; null where every fragment
    // matches (a file neither HTML nor Markdown, or one not read). Valid
    // until the next addAnchors() or readAnchors().
    const std::vector<std::string> *anchorNames(const QString &path) const;

    // Whether a link's `fragment` (percent-encoded, without '#') names a
    // place among a document's sorted names (by fragmentMatches()).
    static bool hasName(const std::vector<std::string> &sortedNames, const QString &fragment);

private:
    static QString lookUp(const QString &path);

    struct Anchors
    {
        bool checked = false; // false: a kind of file whose fragments are not known
        std::vector<std::string> names; // sorted
    };

    qint64 m_maxBytes;
    QHash<QString, QString> m_found;
    QHash<QString, Anchors> m_anchors;
};
