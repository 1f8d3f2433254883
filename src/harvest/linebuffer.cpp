#include "linebuffer.h"

#include "filebytes.h"
#include "linebreakfinder.h"

#include <QFile>

#include <cstring>
#include <stdexcept>

// Gathers the lines of a text that may arrive in pieces, counting its size
// with CR LF breaks against the capacity as it goes.
class LineCollector
{
public:
    // `expectedSize`: the text's size as far as known, so that the lines' buffer
    // is allocated once.
    explicit LineCollector(qsizetype capacity, qsizetype expectedSize = 0)
        : m_capacity(capacity)
    {
        m_lines.reserve(0, qMin(expectedSize, capacity));
    }

    // Takes the complete lines at the start of data[0, size) and returns how
    // many bytes they used; the rest is an unfinished line to be offered again
    // with more bytes after it. No break lies before `searchFrom`. With
    // `final`, the text ends at `size` and everything is taken.
    qsizetype take(const char *data, qsizetype size, qsizetype searchFrom, bool final)
    {
        const LineBreakFinder breaks(data, size);
        qsizetype pos = 0;
        qsizetype from = searchFrom;
        while (pos < size) {
            qsizetype length = 0;
            const qsizetype at = breaks.next(from, length);
            if (length == 0) {
                if (!final)
                    return pos;
                add(data + pos, size - pos, false);
                return size;
            }
            // A CR at the end of a piece may be the first half of a CR LF.
            if (!final && at + 1 == size && data[at] == '\r')
                return pos;
            add(data + pos, at - pos, true);
            pos = at + length;
            from = pos;
        }
        return pos;
    }

    void moveInto(LineBuffer &buffer)
    {
        m_lines.squeeze();
        buffer.m_lines = std::move(m_lines);
        buffer.m_textSize = m_textSize;
        buffer.m_endsWithBreak = m_endsWithBreak;
    }

private:
    void add(const char *line, qsizetype length, bool withBreak)
    {
        m_textSize += length + (withBreak ? 2 : 0);
        if (m_textSize > m_capacity)
            throw std::runtime_error("Text exceeds memo capacity");
        m_lines.append(QByteArrayView(line, length));
        m_endsWithBreak = withBreak;
    }

    qsizetype m_capacity;
    CompactByteList m_lines;
    qsizetype m_textSize = 0;
    bool m_endsWithBreak = false;
};

namespace {

// Read in pieces so that a large file never sits in memory twice.
constexpr qsizetype ReadPiece = 256 * 1024;

qsizetype lengthBeforeNul(const char *data, qsizetype size)
{
    if (size == 0)
        return 0; // an empty view may have no data pointer at all
    const void *nul = std::memchr(data, 0, size_t(size));
    return nul ? static_cast<const char *>(nul) - data : size;
}

} // namespace

LineBuffer::LineBuffer(QObject *parent)
    : LineBuffer(DefaultCapacity, parent)
{
}

LineBuffer::LineBuffer(qsizetype capacity, QObject *parent)
    : QObject(parent), m_capacity(capacity)
{
}

void LineBuffer::clear()
{
    m_lines.clear();
    m_textSize = 0;
    m_endsWithBreak = false;
}

void LineBuffer::load(QByteArrayView bytes)
{
    LineCollector collector(m_capacity);
    collector.take(bytes.data(), lengthBeforeNul(bytes.data(), bytes.size()), 0, true);
    collector.moveInto(*this);
}

void LineBuffer::loadFile(const QString &path)
{
    QFile file;
    openForReading(file, path);

    LineCollector collector(m_capacity, qsizetype(file.size()));
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    qsizetype filled = 0; // bytes of an unfinished line kept from the last read
    for (;;) {
        // Keep every read at least half a buffer long, however long the line.
        if (filled > piece.size() / 2)
            piece.resize(piece.size() * 2);
        const qint64 got = file.read(piece.data() + filled, piece.size() - filled);
        if (got < 0)
            failedToLoadStream();
        const qsizetype kept = lengthBeforeNul(piece.constData() + filled, got);
        const bool final = got == 0 || kept < got;
        // Only the last kept byte can be the CR of a CR LF split by the read.
        const qsizetype searchFrom = qMax<qsizetype>(0, filled - 1);
        filled += kept;
        const qsizetype used = collector.take(piece.constData(), filled, searchFrom, final);
        if (final)
            break;
        std::memmove(piece.data(), piece.constData() + used, size_t(filled - used));
        filled -= used;
    }
    collector.moveInto(*this);
}

QByteArrayView LineBuffer::lineView(qsizetype i) const
{
    if (i < 0 || i >= lineCount())
        return QByteArrayView();
    const QByteArrayView whole = m_lines.at(i);
    return whole.first(qMin(whole.size(), MaxLineLength));
}

QByteArray LineBuffer::line(qsizetype i) const
{
    return lineView(i).toByteArray();
}

QList<QByteArray> LineBuffer::lines() const
{
    QList<QByteArray> result;
    result.reserve(lineCount());
    for (qsizetype i = 0; i < lineCount(); ++i)
        result.append(line(i));
    return result;
}

QByteArray LineBuffer::text() const
{
    QByteArray result;
    result.reserve(m_textSize);
    for (qsizetype i = 0; i < lineCount(); ++i) {
        if (i > 0)
            result.append("\r\n", 2);
        result.append(m_lines.at(i));
    }
    if (m_endsWithBreak)
        result.append("\r\n", 2);
    return result;
}
