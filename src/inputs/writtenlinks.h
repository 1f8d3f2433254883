#pragma once

#include "core/checkresult.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The link as written at a place of a local document, a URL file or
// standard input: what the reports for people show beside the URL it
// resolved to. A run keeps no link's text while it goes (a site has
// millions of places); a place asked for here has its document read again,
// once for all of its places, a few documents kept at a time. A web page's
// links are not kept: nothing is known of them here.
class WrittenLinks
{
public:
    // A document the run read for its links, under the name its places
    // have (the path as given), read as HTML whatever its name when asked.
    void addDocument(const QString &name, const QString &path, bool asHtml);
    // A URL file, or standard input ("stdin") with its bytes: its lines.
    void addLines(const QString &name, const QString &path);
    void addStandardInput(const QByteArray &bytes);

    // The link as written at `place`, the password of any login it holds
    // left out (withoutPassword()); empty when it is not known.
    QString at(const LinkSource &place);

private:
    struct Source
    {
        QString path;
        bool asHtml = false;
        bool lines = false; // a list of URLs, one a line
    };
    // What one source holds: each place's link, by line and column.
    using Links = QHash<quint64, QString>;
    const Links &linksOf(const QString &name, const Source &source);
    static quint64 keyOf(int line, int column) { return (quint64(quint32(line)) << 32) | quint32(column); }

    QHash<QString, Source> m_sources;
    QByteArray m_standardInput;
    // The documents read lately, the oldest first.
    QList<std::pair<QString, Links>> m_read;
};
