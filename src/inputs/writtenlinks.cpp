#include "inputs/writtenlinks.h"

#include "core/linktarget.h"
#include "harvest/linebuffer.h"
#include "inputs/documentreader.h"

#include <stdexcept>

namespace {

// Documents kept read at once: the places of one result's URL are in order
// of the documents, so a few suffice.
constexpr qsizetype KeptDocuments = 16;
// The same bound as a run reads a document with.
constexpr qint64 DocumentLimit = 64 * 1024 * 1024;

} // namespace

void WrittenLinks::addDocument(const QString &name, const QString &path, bool asHtml)
{
    m_sources.insert(name, {path, asHtml, false});
}

void WrittenLinks::addLines(const QString &name, const QString &path)
{
    m_sources.insert(name, {path, false, true});
}

void WrittenLinks::addStandardInput(const QByteArray &bytes)
{
    m_standardInput = bytes;
    m_sources.insert(QStringLiteral("stdin"), {QString(), false, true});
}

QString WrittenLinks::at(const LinkSource &place)
{
    if (place.line <= 0)
        return {};
    const auto source = m_sources.constFind(place.name);
    if (source == m_sources.cend())
        return {};
    // Shown in reports: never with a login's password.
    return withoutPassword(linksOf(place.name, *source).value(keyOf(place.line, place.column)));
}

const WrittenLinks::Links &WrittenLinks::linksOf(const QString &name, const Source &source)
{
    for (qsizetype i = m_read.size() - 1; i >= 0; --i) {
        if (m_read.at(i).first == name)
            return m_read.at(i).second;
    }
    Links links;
    if (source.lines) {
        LineBuffer lines;
        try {
            if (source.path.isEmpty())
                lines.load(m_standardInput);
            else
                lines.loadFile(source.path);
            for (qsizetype i = 0; i < lines.lineCount(); ++i) {
                const QString text = QString::fromUtf8(lines.lineView(i)).trimmed();
                if (!text.isEmpty())
                    links.insert(keyOf(int(i + 1), 0), text);
            }
        } catch (const std::exception &) {
            // Changed or gone since: nothing is known of it.
        }
    } else {
        std::optional<DocumentKind> kind;
        if (source.asHtml)
            kind = DocumentKind::Html;
        const LocalDocument document = readLocalDocument(source.path, name, kind, DocumentLimit);
        for (const FoundLink &link : document.links.links) {
            // On one line, as a browser reads it (LinkResolver::resolve()).
            QString text = QString::fromUtf8(link.url.data(), qsizetype(link.url.size()));
            text.remove(u'\r');
            text.remove(u'\n');
            text.remove(u'\t');
            links.insert(keyOf(link.line, link.column), text.trimmed());
        }
    }
    if (m_read.size() >= KeptDocuments)
        m_read.removeFirst();
    m_read.append({name, std::move(links)});
    return m_read.last().second;
}
