#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#ifndef Q_OS_UNIX
#include <QFile>
#endif

// One file of the component, written straight through to the system: no
// buffer in between, so whatever has arrived is on disk whenever the request
// ends, however it ends.
//
// create() empties the file (creating it if need be) and closes it again; the
// first write() opens it anew to append. On ext4, a file that is emptied,
// written and closed in one opening is flushed to the disk at its close, which
// would cost a disk write (milliseconds) for every request; a file emptied and
// closed costs nothing more, and an answer part that stays empty (the body of
// a HEAD answer) is never opened twice.
class AnswerFile
{
public:
    explicit AnswerFile(const QString &path);
    ~AnswerFile();
    AnswerFile(const AnswerFile &) = delete;
    AnswerFile &operator=(const AnswerFile &) = delete;

    // Empties or creates the file. False when it cannot be created.
    bool create();

    enum class WriteResult { Written, CannotOpen, CannotWrite };
    // Appends bytes to the file that create() made, opening it on the first
    // write. CannotOpen when that opening fails.
    WriteResult write(QByteArrayView bytes);

    void close();

private:
#ifdef Q_OS_UNIX
    QByteArray m_path; // in the system's encoding
    int m_fd = -1;
#else
    QFile m_file;
#endif
};
