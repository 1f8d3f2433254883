#include "report/jsontext.h"

#include "report/reportbytes.h"

void appendJsonString(QByteArray &out, QStringView text)
{
    static const char Hex[] = "0123456789abcdef";
    out += '"';
    qsizetype plain = 0; // the start of what needs no escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        appendUtf8(out, text.sliced(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xf];
        }
    }
    appendUtf8(out, text.sliced(plain));
    out += '"';
}
