#include "compactbytelist.h"

void CompactByteList::reserve(qsizetype entries, qsizetype bytes)
{
    m_ends.reserve(entries);
    m_bytes.reserve(bytes);
}

void CompactByteList::append(QByteArrayView entry)
{
    m_bytes.append(entry);
    m_ends.append(m_bytes.size());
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
