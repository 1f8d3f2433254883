#include "report/textstyle.h"

#include "core/messagetext.h"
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
    appendUtf8(out, escapedForMessage(text));
    end(out, paint);
}

void TextStyle::appendOwn(QByteArray &out, const QByteArray &text, Paint paint) const
{
    begin(out, paint);
    out += text;
    end(out, paint);
}
