#include "inputs/standardinput.h"

#include "harvest/linebuffer.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <stdexcept>

bool StandardInput::read(LineBuffer &lines, QString *error)
{
    if (!m_read) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
            return false;
        }
        const qsizetype limit = lines.capacity() + 1;
        constexpr qsizetype Piece = 256 * 1024;
        qsizetype size = 0;
        while (size < limit) {
            m_bytes.resize(size + std::min(Piece, limit - size));
            const qint64 got = in.read(m_bytes.data() + size, m_bytes.size() - size);
            if (got <= 0) {
                if (got < 0) {
                    *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
                    return false;
                }
                break;
            }
            size += got;
        }
        m_bytes.resize(size);
        m_read = true;
    }
    try {
        lines.load(m_bytes);
    } catch (const std::runtime_error &) {
        *error = QStringLiteral("standard input is too long: a list of URLs holds at most %1")
                     .arg(QLocale::c().formattedDataSize(lines.capacity(), 0, QLocale::DataSizeIecFormat));
        return false;
    }
    return true;
}
