#include "everybyte.h"

QByteArray everyByte(QByteArrayView except)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        if (!except.contains(char(b)))
            bytes += char(b);
    }
    return bytes;
}
