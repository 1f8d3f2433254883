#include "inputs/standardinput.h"

#include "core/messagetext.h"
#include "harvest/linebuffer.h"
#include "inputs/urlfile.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

bool StandardInput::read(LineBuffer &lines, QString *error)
{
    if (!m_read) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read standard input: %1").arg(fileFailureReason(in));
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
                    *error = QStringLiteral("cannot read standard input: %1").arg(fileFailureReason(in));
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
        *error = urlListTooLong(QStringLiteral("standard input"), lines.capacity());
        return false;
    }
    return true;
}
