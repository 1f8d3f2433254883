#include "linebuffer.h"

#include "filebytes.h"
#include "linebreakfinder.h"

#include <cstring>
#include <stdexcept>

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
    m_bytes.clear();
    m_lines.clear();
    m_textSize = 0;
    m_endsWithBreak = false;
}

void LineBuffer::load(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype size = bytes.size();
    if (const void *nul = std::memchr(data, 0, size_t(size)))
        size = static_cast<const char *>(nul) - data;

    std::vector<Span> lines;
    qsizetype textSize = 0;
    LineBreakFinder breaks(data, size);
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype breakLength = 0;
        const qsizetype at = breaks.next(pos, breakLength);
        lines.push_back({pos, at - pos});
        // Every break counts as CR LF, whatever the file used.
        textSize += at - pos + (breakLength ? 2 : 0);
        if (textSize > m_capacity)
            throw std::runtime_error("Text exceeds memo capacity");
        pos = at + breakLength;
    }

    m_bytes = bytes;
    m_lines = std::move(lines);
    m_textSize = textSize;
    m_endsWithBreak = size > 0 && (data[size - 1] == '\r' || data[size - 1] == '\n');
}

void LineBuffer::loadFile(const QString &path)
{
    load(readFileBytes(path));
}

QByteArrayView LineBuffer::lineView(qsizetype i) const
{
    if (i < 0 || i >= lineCount())
        return QByteArrayView();
    const Span &span = m_lines[size_t(i)];
    return QByteArrayView(m_bytes.constData() + span.start, qMin(span.length, MaxLineLength));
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
        result.append(lineView(i).toByteArray());
    return result;
}

QByteArray LineBuffer::text() const
{
    QByteArray result;
    result.reserve(m_textSize);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            result.append("\r\n", 2);
        result.append(m_bytes.constData() + m_lines[i].start, m_lines[i].length);
    }
    if (m_endsWithBreak)
        result.append("\r\n", 2);
    return result;
}
