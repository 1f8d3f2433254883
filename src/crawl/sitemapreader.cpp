#include "crawl/sitemapreader.h"

#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;

// sitemaps.org keeps a location under 2,048 characters; a longer text is no
// location, and is not gathered.
constexpr qsizetype maxLocationLength = 2048;

// Walks the XML as it arrives, piece by piece, and keeps only the locations,
// so what it holds does not grow with the pieces it has seen.
class SitemapWalker
{
public:
    // Feeds the next piece; returns false once reading is over (an error, a
    // limit, or the root element's end).
    bool feed(QByteArrayView piece)
    {
        if (m_over)
            return false;
        // The caller keeps the bytes alive until finish(): no copy is made.
        m_reader.addData(QByteArray::fromRawData(piece.data(), piece.size()));
        m_over = !walk();
        return !m_over;
    }

    // Stops reading because a limit was reached.
    // Marks the input as cut by a limit; what was read before still counts.
    void cut(const QString &why)
    {
        m_result.truncated = true;
        if (m_result.error.isEmpty())
            m_result.error = why;
    }

    void fail(const QString &why)
    {
        if (m_result.error.isEmpty())
            m_result.error = why;
        m_over = true;
    }

    bool failed() const { return m_over; }

    // Called after the last piece.
    Sitemap finish()
    {
        if (m_result.error.isEmpty() && !m_sawRoot)
            m_result.error = QStringLiteral("not a sitemap: no XML element in it");
        else if (m_result.error.isEmpty() && !m_rootClosed)
            m_result.error = QStringLiteral("sitemap ends early, at line %1").arg(m_reader.lineNumber());
        return m_result;
    }

private:
    bool walk()
    {
        while (true) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            switch (token) {
            case QXmlStreamReader::Invalid:
                if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true; // wait for the next piece
                m_result.error = QStringLiteral("not well-formed XML at line %1: %2")
                                     .arg(m_reader.lineNumber())
                                     .arg(m_reader.errorString());
                return false;
            case QXmlStreamReader::DTD:
                // Refused before any entity it declares could be used.
                m_result.error = QStringLiteral("a sitemap has no DTD; this one was not read");
                return false;
            case QXmlStreamReader::StartElement:
                if (!startElement())
                    return false;
                break;
            case QXmlStreamReader::Characters:
                if (m_inLocation && m_text.size() <= maxLocationLength)
                    m_text += m_reader.text().left(maxLocationLength + 1);
                break;
            case QXmlStreamReader::EndElement:
                if (m_inLocation && m_depth == 3)
                    endLocation();
                if (--m_depth == 0) {
                    m_rootClosed = true;
                    return false;
                }
                break;
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
            }
        }
    }

    bool startElement()
    {
        ++m_depth;
        const QStringView name = m_reader.name();
        if (m_depth == 1) {
            m_sawRoot = true;
            if (name == u"sitemapindex") {
                m_result.isIndex = true;
                return true;
            }
            if (name == u"urlset")
                return true;
            m_result.error = QStringLiteral("not a sitemap: its root element is <%1>, not <urlset> "
                                            "or <sitemapindex>")
                                 .arg(name.left(64).toString());
            return false;
        }
        // <urlset><url><loc> or <sitemapindex><sitemap><loc>.
        if (m_depth == 3 && name == u"loc") {
            if (m_result.locations.size() == sitemapMaxUrls) {
                m_result.truncated = true;
                m_result.error = QStringLiteral("sitemap lists more than %1 URLs; the rest were not read")
                                     .arg(sitemapMaxUrls);
                return false;
            }
            m_inLocation = true;
            m_text.clear();
        }
        return true;
    }

    void endLocation()
    {
        m_inLocation = false;
        const QString location = m_text.trimmed();
        if (!location.isEmpty() && location.size() <= maxLocationLength)
            m_result.locations.append(location);
        m_text.clear();
    }

    QXmlStreamReader m_reader;
    Sitemap m_result;
    QString m_text;
    int m_depth = 0;
    bool m_inLocation = false;
    bool m_sawRoot = false;
    bool m_rootClosed = false;
    bool m_over = false;
};

bool isGzip(QByteArrayView bytes)
{
    return bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b;
}

QString tooLargeMessage()
{
    return QStringLiteral("sitemap is larger than %1 MiB; the rest was not read")
        .arg(sitemapMaxBytes / (1024 * 1024));
}

// Inflates up to the size limit and stops there, so a small file that would
// inflate to gigabytes costs at most the limit.
QByteArray inflateBounded(QByteArrayView bytes, SitemapWalker &walker)
{
    QByteArray xml;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        walker.fail(QStringLiteral("could not start reading gzip data"));
        return xml;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(std::min<qsizetype>(bytes.size(), std::numeric_limits<uInt>::max()));
    QByteArray piece(chunkSize, Qt::Uninitialized);
    while (true) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            walker.fail(QStringLiteral("damaged gzip data: %1")
                            .arg(QString::fromLatin1(stream.msg ? stream.msg : "unreadable")));
            break;
        }
        const qsizetype produced = piece.size() - qsizetype(stream.avail_out);
        if (xml.size() + produced > sitemapMaxBytes) {
            xml.append(piece.constData(), sitemapMaxBytes - xml.size());
            walker.cut(tooLargeMessage());
            break;
        }
        xml.append(piece.constData(), produced);
        if (status == Z_STREAM_END)
            break;
        if (status == Z_BUF_ERROR || (produced == 0 && stream.avail_in == 0)) {
            walker.fail(QStringLiteral("damaged gzip data: it ends early"));
            break;
        }
    }
    inflateEnd(&stream);
    return xml;
}

} // namespace

Sitemap readSitemap(QByteArrayView bytes)
{
    // The XML is read in one piece: fed in small pieces, the XML reader
    // scans a long comment or text again with every piece, which a hostile
    // file turns into minutes.
    SitemapWalker walker;
    QByteArray inflated; // outlives the walker's reading of it
    if (isGzip(bytes)) {
        inflated = inflateBounded(bytes, walker);
        if (!walker.failed())
            walker.feed(inflated);
    } else {
        walker.feed(bytes.first(std::min(bytes.size(), sitemapMaxBytes)));
        if (bytes.size() > sitemapMaxBytes)
            walker.cut(tooLargeMessage());
    }
    return walker.finish();
}
