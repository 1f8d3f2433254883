#include "report/jsonbytes.h"

#include "report/reportbytes.h"

namespace {

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

char *escapeUnit(char *to, char16_t unit)
{
    *to++ = '\\';
    *to++ = 'u';
    *to++ = hexDigit((unit >> 12) & 0xf);
    *to++ = hexDigit((unit >> 8) & 0xf);
    *to++ = hexDigit((unit >> 4) & 0xf);
    *to++ = hexDigit(unit & 0xf);
    return to;
}

// Where one field starts: its key, after the break and indentation of an
// indented document (depth >= 0) or the comma of a compact one.
class Fields
{
public:
    Fields(QByteArray &out, int depth)
        : m_out(out)
        , m_depth(depth)
    {
    }

    void key(const char *name)
    {
        if (m_any)
            m_out += m_depth < 0 ? "," : ",\n";
        m_any = true;
        indent(m_depth);
        m_out += '"';
        m_out += name;
        m_out += m_depth < 0 ? "\":" : "\": ";
    }
    void indent(int depth)
    {
        if (depth > 0)
            m_out.append(4 * depth, ' ');
    }
    void lineBreak()
    {
        if (m_depth >= 0)
            m_out += '\n';
    }
    int depth() const { return m_depth; }

private:
    QByteArray &m_out;
    int m_depth;
    bool m_any = false;
};

void appendString(QByteArray &out, const char *key, QStringView value, Fields &fields)
{
    fields.key(key);
    appendJsonString(out, value);
}

template<typename Number>
void appendInteger(QByteArray &out, const char *key, Number value, Fields &fields)
{
    fields.key(key);
    appendNumber(out, value);
}

// "sources": [{"column", "line", "source"}, ...], the keys in QJsonObject's
// order; an empty array still breaks its line, as QJsonDocument does.
void appendSources(QByteArray &out, const QList<LinkSource> &sources, Fields &fields)
{
    fields.key("sources");
    const int depth = fields.depth();
    const bool compact = depth < 0;
    out += compact ? "[" : "[\n";
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const LinkSource &place = sources.at(i);
        if (i > 0)
            out += compact ? "," : ",\n";
        Fields inner(out, compact ? -1 : depth + 2);
        inner.indent(depth + 1);
        out += compact ? "{" : "{\n";
        if (place.column > 0)
            appendInteger(out, "column", place.column, inner);
        if (place.line > 0)
            appendInteger(out, "line", place.line, inner);
        appendString(out, "source", place.name, inner);
        inner.lineBreak();
        inner.indent(depth + 1);
        out += '}';
    }
    if (!sources.isEmpty())
        fields.lineBreak();
    fields.indent(depth);
    out += ']';
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    // At most six bytes a unit (\u00XX); written in place, the rest cut off.
    const qsizetype start = out.size();
    out.resize(start + 2 + 6 * text.size());
    char *to = out.data() + start;
    *to++ = '"';
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    while (from != end) {
        const char16_t unit = *from++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
                *to++ = char(unit);
                continue;
            }
            *to++ = '\\';
            switch (unit) {
            case u'"': *to++ = '"'; break;
            case u'\\': *to++ = '\\'; break;
            case u'\b': *to++ = 'b'; break;
            case u'\f': *to++ = 'f'; break;
            case u'\n': *to++ = 'n'; break;
            case u'\r': *to++ = 'r'; break;
            case u'\t': *to++ = 't'; break;
            default:
                --to;
                to = escapeUnit(to, unit);
            }
        } else if (unit < 0x800) {
            *to++ = char(0xc0 | (unit >> 6));
            *to++ = char(0x80 | (unit & 0x3f));
        } else if (unit < 0xd800 || unit > 0xdfff) {
            *to++ = char(0xe0 | (unit >> 12));
            *to++ = char(0x80 | ((unit >> 6) & 0x3f));
            *to++ = char(0x80 | (unit & 0x3f));
        } else if (unit < 0xdc00 && from != end && *from >= 0xdc00 && *from <= 0xdfff) {
            const char32_t code = 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(*from++) - 0xdc00);
            *to++ = char(0xf0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3f));
            *to++ = char(0x80 | ((code >> 6) & 0x3f));
            *to++ = char(0x80 | (code & 0x3f));
        } else {
            to = escapeUnit(to, unit); // a surrogate without its other half
        }
    }
    *to++ = '"';
    out.truncate(to - out.constData());
}

void appendJsonResultFields(QByteArray &out, const CheckResult &result, int depth)
{
    Fields fields(out, depth < 0 ? -1 : depth + 1);
    appendString(out, "category", result.category, fields);
    appendString(out, "detail", result.detail, fields);
    appendString(out, "final_url", result.finalUrl, fields);
    appendString(out, "source", result.source, fields);
    appendSources(out, result.sources, fields);
    appendInteger(out, "status", result.status, fields);
    appendInteger(out, "time_ms", result.timeMs, fields);
    appendString(out, "url", result.url, fields);
    appendString(out, "verdict", verdictName(result.verdict), fields);
}
