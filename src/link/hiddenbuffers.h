#pragma once

#include "pagelinks.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>

// The save buffer: lines gathered one by one and then written out as a file.
class SaveBuffer : public QObject
{
public:
    using QObject::QObject;

    void clear() { m_lines.clear(); }
    void appendLine(const QByteArray &line) { m_lines.append(line); }
    const QByteArrayList &lines() const { return m_lines; }

private:
    QByteArrayList m_lines;
};

// The page buffer: where a page file is read to find its links. It reads the
// file piece by piece and keeps none of it, so a page of any size costs only
// its links.
class PageBuffer : public QObject
{
public:
    using QObject::QObject;

    CompactByteList linksOf(const QString &pageFile) const { return loadPageLinks(pageFile); }
};
