#include "compactbytelist.h"

#include "hugepages.h"

#include <cstring>

void CompactByteList::reserve(qsizetype entries, qsizetype bytes)
{
    m_ends.reserve(entries);
    adviseHugePages(m_ends.constData(), m_ends.capacity() * qsizetype(sizeof(qsizetype)));
    m_bytes.reserve(bytes);
    adviseHugePages(m_bytes.constData(), m_bytes.capacity());
}

void CompactByteList::append(QByteArrayView entry)
{
    appendBytes(entry);
    finishEntry();
}

void CompactByteList::finishEntry()
{
    // Grown here rather than by the list itself, so that a large list gets
    // huge pages too.
    if (m_ends.size() == m_ends.capacity()) {
        m_ends.reserve(qMax<qsizetype>(1024, 2 * m_ends.capacity()));
        adviseHugePages(m_ends.constData(), m_ends.capacity() * qsizetype(sizeof(qsizetype)));
    }
    m_ends.append(m_bytes.size());
}

void CompactByteList::appendBytes(QByteArrayView bytes)
{
    // QByteArray::append() goes through insert(), which costs far more than
    // the copy for entries this short.
    if (bytes.isEmpty())
        return;
    const qsizetype at = m_bytes.size();
    if (at + bytes.size() > m_bytes.capacity()) {
        m_bytes.reserve(qMax(at + bytes.size(), 2 * m_bytes.capacity()));
        adviseHugePages(m_bytes.constData(), m_bytes.capacity());
    }
    m_bytes.resize(at + bytes.size());
    std::memcpy(m_bytes.data() + at, bytes.data(), size_t(bytes.size()));
}

void CompactByteList::removeAt(qsizetype i)
{
    const qsizetype start = offset(i);
    const qsizetype removed = length(i);
    m_bytes.remove(start, removed);
    m_ends.removeAt(i);
    if (removed == 0)
        return;
    for (auto it = m_ends.begin() + i; it != m_ends.end(); ++it)
        *it -= removed;
}

void CompactByteList::clear()
{
    m_bytes = QByteArray();
    m_ends = QList<qsizetype>();
}

void CompactByteList::squeeze()
{
    m_bytes.squeeze();
    m_ends.squeeze();
}

QList<QByteArray> CompactByteList::toList() const
{
    QList<QByteArray> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(bytes(i));
    return list;
}
