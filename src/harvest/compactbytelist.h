#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A list of byte strings kept in one buffer, entry after entry, with the end
// of each entry beside it: two allocations however many entries, instead of
// one per entry. Copies share both (implicitly shared) until one changes.
class CompactByteList
{
public:
    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    qsizetype offset(qsizetype i) const { return i == 0 ? 0 : m_ends[i - 1]; }
    qsizetype length(qsizetype i) const { return m_ends[i] - offset(i); }

    // Entry i, valid until the list changes.
    QByteArrayView at(qsizetype i) const
    {
        return QByteArrayView(m_bytes.constData() + offset(i), length(i));
    }
    QByteArray bytes(qsizetype i) const { return at(i).toByteArray(); }

    // The buffer all entries lie in, entry i at offset(i).
    const QByteArray &buffer() const { return m_bytes; }

    void reserve(qsizetype entries, qsizetype bytes);
    void append(QByteArrayView entry);
    // Removes entry i; the entries after it close up.
    void removeAt(qsizetype i);
    void clear();
    // Gives back memory reserved beyond what the entries use.
    void squeeze();

    // An entry made in place: bytes appended to the buffer with appendBytes()
    // (or changed through bufferForAppend) become one entry at finishEntry().
    void appendBytes(QByteArrayView bytes);
    QByteArray &bufferForAppend() { return m_bytes; }
    qsizetype pendingStart() const { return m_ends.isEmpty() ? 0 : m_ends.constLast(); }
    void finishEntry();
    void dropPending() { m_bytes.truncate(pendingStart()); }

    QList<QByteArray> toList() const;

    friend bool operator==(const CompactByteList &a, const CompactByteList &b)
    {
        return a.m_ends == b.m_ends && a.m_bytes == b.m_bytes;
    }

private:
    QByteArray m_bytes;
    QList<qsizetype> m_ends;
};
