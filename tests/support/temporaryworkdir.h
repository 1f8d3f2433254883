#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Makes a fresh temporary directory the process's current directory for its
// lifetime, and goes back to the previous one afterwards. Components that
// write files such as Head.txt into the current directory then leave nothing
// behind and see nothing of earlier tests.
class TemporaryWorkDir
{
public:
    TemporaryWorkDir();
    ~TemporaryWorkDir();
    TemporaryWorkDir(const TemporaryWorkDir &) = delete;
    TemporaryWorkDir &operator=(const TemporaryWorkDir &) = delete;

    bool isValid() const { return m_entered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // The whole content of a file in the directory; a null array if the file
    // does not exist.
    QByteArray read(const QString &name) const;
    bool write(const QString &name, const QByteArray &bytes) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_entered = false;
};
