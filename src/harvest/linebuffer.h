#pragma once

#include "compactbytelist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

// A hidden multi-line text buffer that splits 8-bit text into lines. The text
// ends at its first NUL; CR LF, a lone CR and a lone LF each end a line; a
// final line break adds no line, other empty lines count. Lines are handed
// back with at most their first MaxLineLength bytes, the whole text with every
// break as CR LF. A text longer than the capacity (counted with CR LF breaks)
// is refused with "Text exceeds memo capacity".
class LineBuffer : public QObject
{
    Q_OBJECT

public:
    // Large enough for a URL file of millions of lines.
    static constexpr qsizetype DefaultCapacity = qsizetype(1) << 30;
    static constexpr qsizetype MaxLineLength = 4096;

    explicit LineBuffer(QObject *parent = nullptr);
    explicit LineBuffer(qsizetype capacity, QObject *parent = nullptr);

    qsizetype capacity() const { return m_capacity; }

    // Empties the buffer.
    void clear();

    // Replaces the text with `bytes`. On failure the buffer keeps what it held.
    void load(QByteArrayView bytes);

    // Replaces the text with the file's bytes. Throws "Cannot open file <path>"
    // (the path as given) when it cannot be opened, "Failed to Load Stream"
    // when reading fails. On failure the buffer keeps what it held.
    void loadFile(const QString &path);

    qsizetype lineCount() const { return m_lines.size(); }

    // Line i (0-based) cut to MaxLineLength bytes; empty when out of range.
    QByteArray line(qsizetype i) const;

    // The same bytes as line(i) without a copy; valid until the next load or
    // clear.
    QByteArrayView lineView(qsizetype i) const;

    // Every line, as line(i) gives it.
    QList<QByteArray> lines() const;

    // Every line whole, uncut, in one shared buffer: what a list that keeps the
    // lines may share instead of copying them. Cut each to MaxLineLength.
    const CompactByteList &wholeLines() const { return m_lines; }

    // The whole text, every break as CR LF, a final break kept.
    QByteArray text() const;

private:
    // The lines kept whole, without their breaks, in one buffer: text() needs
    // them whole, and a million lines cost two allocations, not a million.
    CompactByteList m_lines;
    qsizetype m_textSize = 0; // the text's size with CR LF breaks
    bool m_endsWithBreak = false;
    qsizetype m_capacity;

    friend class LineCollector;
};
