#pragma once

#include "fragment/fragmentmatch.h"
#include "inputs/documentkind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The local files links point at: whether each exists (a folder stands for
// its index.html) and, for fragments, the places each has, named as GitHub
// shows the file: an HTML page's ids as written, a Markdown file's headings
// as its rendered page finds them, a file of code's lines. Every file is
// looked at once and read once however many links point at it; files are
// read on all cores.
class LocalFiles
{
public:
    explicit LocalFiles(qint64 maxBytes) : m_maxBytes(maxBytes) {}

    // What a link to `path` (absolute) reaches: the file, or a folder's
    // index.html (empty when there is none), and whether it is a folder.
    struct Found
    {
        QString file;
        bool folder = false;
    };
    Found find(const QString &path);
    // The same for many paths at once, looked at on all cores.
    QList<Found> findAll(const QStringList &paths);

    // The fragment names of a document already read for its links, of the
    // kind it was read as. Plain text is left for readAnchors(), which
    // counts its lines.
    void addAnchors(const QString &path, std::vector<std::string> anchors, DocumentKind kind);

    // Reads those of `paths` not yet known for their places: an HTML or
    // Markdown document for its names, any other file for its lines,
    // streamed and only up to the size of a document read (maxBytes).
    void readAnchors(const QStringList &paths);

    // The places a file's fragments may name: how it names them and its
    // names, sorted.
    struct Places
    {
        FragmentTarget target;
        std::vector<std::string> names;
    };
    // Those of the file at `path` (as find() gave it), for asking hasPlace()
    // many times; null where every fragment matches (a binary file, one too
    // large or not read). Valid until the next addAnchors() or readAnchors().
    const Places *placesOf(const QString &path) const;

    // Whether a link's `fragment` (percent-encoded, without '#') names one
    // of the places (by fragmentMatches()). A file of code is judged only by
    // a fragment written as its lines: any other may mean something to the
    // program that opens it (an SVG's ids, a PDF's page).
    static bool hasPlace(const Places &places, const QString &fragment);

private:
    static Found lookUp(const QString &path);

    struct Anchors
    {
        bool checked = false; // false: a file whose places are not known
        Places places;
    };
    Anchors readPlaces(const QString &path) const;

    qint64 m_maxBytes;
    QHash<QString, Found> m_found;
    QHash<QString, Anchors> m_anchors;
};
