#pragma once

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

    // Every line, as line(i) gives it. Lines within MaxLineLength are shared
    // with the buffer, not copied.
    QList<QByteArray> lines() const;

    // The whole text, every break as CR LF, a final break kept.
    QByteArray text() const;

private:
    // Each line is its own byte array, kept whole: it is handed out shared
    // (cut only when longer than MaxLineLength), and text() needs it whole.
    QList<QByteArray> m_lines;
    qsizetype m_textSize = 0; // the text's size with CR LF breaks
    bool m_endsWithBreak = false;
    bool m_hasLongLines = false;
    qsizetype m_capacity;

    friend class LineCollector;
};
