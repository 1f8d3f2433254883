#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>

class QFileDevice;

// Where korvel-check writes: a file (a report, the --dump listing, the cache,
// the cookie jar) that replaces the old one in one step, or standard output,
// or a device or pipe named by its path (/dev/null), written where it is.
// Every write is checked, the last ones at commit() too: a file replaces the
// old one only once all its bytes are written and synced; after any failure
// the old file stays as it was, the new one is dropped at once, and nothing
// more is written.
//
// QSaveFile alone does not do that: its own buffer is written out at commit()
// by a flush whose failure commit() does not count, so on a full disk a short
// report or cache, held whole in that buffer, replaced the old file with an
// empty one. Here QSaveFile is unbuffered, the bytes gather in a buffer of
// ours, and each piece handed on is checked.
class OutputFile
{
public:
    // Which stream an empty path stands for.
    enum class Stream { Output, Error };

    // An empty path is standard output (or standard error).
    explicit OutputFile(const QString &path = {}, Stream stream = Stream::Output);

    // Opens a temporary file beside the path, or standard output. False, with
    // reason(), when it cannot.
    bool open();

    // Hands the bytes on; false once any write has failed.
    bool write(QByteArrayView bytes);

    // Writes what is left and replaces the old file with the new one; false
    // when that, or any write before, failed. An output dropped without
    // commit() leaves the old file as it was.
    bool commit();

    bool failed() const { return m_failed; }
    // What is written: the path, or "standard output".
    QString name() const;
    // Why it failed, as the system says it ("No space left on device").
    const QString &reason() const { return m_reason; }

    // Replaces the file at `path` (not empty) with `bytes` in one step.
    // Returns why it could not; empty when the file was written.
    static QString writeWhole(const QString &path, QByteArrayView bytes);

private:
    bool writeOut(QByteArrayView bytes);
    bool fail(const QString &reason);

    QString m_path;
    int m_stream; // the descriptor an empty path stands for
    QSaveFile m_file;
    QFile m_direct; // a device or pipe at the path, written where it is
    QFile m_standardOutput;
    QFileDevice *m_device = nullptr;
    QByteArray m_buffer;
    bool m_passThrough = false; // a terminal: each write goes out at once
    bool m_failed = false;
    QString m_reason;
};
