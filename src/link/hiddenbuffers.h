#pragma once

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

// The page buffer: the text of the page scanned last.
class PageBuffer : public QObject
{
public:
    using QObject::QObject;

    void setText(const QByteArray &text) { m_text = text; }
    const QByteArray &text() const { return m_text; }

private:
    QByteArray m_text;
};
