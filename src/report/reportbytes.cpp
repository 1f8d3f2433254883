#include "report/reportbytes.h"

void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    const char16_t *from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (from[i] >= 0x80) {
            out.truncate(start + i);
            out += text.sliced(i).toUtf8();
            return;
        }
        to[i] = char(from[i]);
    }
}
