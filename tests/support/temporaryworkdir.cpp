#include "temporaryworkdir.h"

#include <QDir>
#include <QFile>

TemporaryWorkDir::TemporaryWorkDir()
    : m_previous(QDir::currentPath())
{
    m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
}

TemporaryWorkDir::~TemporaryWorkDir()
{
    if (m_entered)
        QDir::setCurrent(m_previous);
}

QByteArray TemporaryWorkDir::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray("", 0); // empty but existing
    return bytes;
}

bool TemporaryWorkDir::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool TemporaryWorkDir::exists(const QString &name) const
{
    return QFile::exists(filePath(name));
}
