#include "pagetext.h"

#include "filebytes.h"
#include "linebreakfinder.h"

QByteArray pageTextFromBytes(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();

    // First count the breaks that are not CR LF yet: most pages need either
    // nothing or one exactly-sized copy.
    qsizetype lone = 0;
    {
        LineBreakFinder breaks(data, size);
        qsizetype pos = 0;
        qsizetype length = 0;
        while ((pos = breaks.next(pos, length)) < size) {
            if (length == 1)
                ++lone;
            pos += length;
        }
    }
    if (lone == 0)
        return bytes;

    QByteArray text(size + lone, Qt::Uninitialized);
    char *out = text.data();
    LineBreakFinder breaks(data, size);
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype length = 0;
        const qsizetype at = breaks.next(pos, length);
        std::memcpy(out, data + pos, size_t(at - pos));
        out += at - pos;
        if (length == 0)
            break;
        *out++ = '\r';
        *out++ = '\n';
        pos = at + length;
    }
    return text;
}

QByteArray loadPageText(const QString &path)
{
    return pageTextFromBytes(readFileBytes(path));
}
