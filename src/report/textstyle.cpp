#include "report/textstyle.h"

#include "report/reportbytes.h"

namespace {

// The SGR parameters of each paint; cargo's and git's choices, by and large.
const char *sgrOf(TextStyle::Paint paint)
{
    switch (paint) {
    case TextStyle::Paint::Plain: return nullptr;
    case TextStyle::Paint::Strong: return "1";
    case TextStyle::Paint::Place: return "36";
    case TextStyle::Paint::Broken: return "31";
    case TextStyle::Paint::Ok: return "32";
    case TextStyle::Paint::Skipped: return "33";
    case TextStyle::Paint::Faint: return "2";
    case TextStyle::Paint::Error: return "1;31";
    }
    return nullptr;
}

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
}

void appendEscaped(QByteArray &out, char16_t c)
{
    static const char Hex[] = "0123456789abcdef";
    switch (c) {
    case u'\n': out += "\\n"; return;
    case u'\r': out += "\\r"; return;
    case u'\t': out += "\\t"; return;
    default: break;
    }
    out += c < 0x80 ? "\\x" : "\\u00";
    out += Hex[(c >> 4) & 0xf];
    out += Hex[c & 0xf];
}

} // namespace

void TextStyle::begin(QByteArray &out, Paint paint) const
{
    if (const char *sgr = m_colour ? sgrOf(paint) : nullptr) {
        out += "\x1b[";
        out += sgr;
        out += 'm';
    }
}

void TextStyle::end(QByteArray &out, Paint paint) const
{
    if (m_colour && sgrOf(paint))
        out += "\x1b[0m";
}

void TextStyle::append(QByteArray &out, QStringView text, Paint paint) const
{
    begin(out, paint);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isControl(text.at(i).unicode()))
            continue;
        appendUtf8(out, text.sliced(from, i - from));
        appendEscaped(out, text.at(i).unicode());
        from = i + 1;
    }
    appendUtf8(out, text.sliced(from));
    end(out, paint);
}

void TextStyle::appendOwn(QByteArray &out, const QByteArray &text, Paint paint) const
{
    begin(out, paint);
    out += text;
    end(out, paint);
}
