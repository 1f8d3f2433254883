#include "report/jsonbytes.h"

#include <charconv>
#include <cstring>

namespace {

// Writes at a place in memory that has room enough (the caller made it):
// a large site's report has tens of millions of pieces, each too small for
// QByteArray's own appending to be cheap.
class Cursor
{
public:
    explicit Cursor(char *at)
        : m_at(at)
    {
    }
    char *at() const { return m_at; }

    template<std::size_t Size>
    void put(const char (&text)[Size])
    {
        std::memcpy(m_at, text, Size - 1);
        m_at += Size - 1;
    }
    void put(char c) { *m_at++ = c; }
    void spaces(int count)
    {
        if (count <= 0)
            return;
        std::memset(m_at, ' ', std::size_t(count));
        m_at += count;
    }
    void number(qint64 value) { m_at = std::to_chars(m_at, m_at + 24, value).ptr; }
    void string(QStringView text);

private:
    void escapeUnit(char16_t unit);

    char *m_at;
};

// At most six bytes a unit (\u00XX) and the quotes.
qsizetype stringRoom(QStringView text)
{
    return 2 + 6 * text.size();
}

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void Cursor::escapeUnit(char16_t unit)
{
    put("\\u");
    put(hexDigit((unit >> 12) & 0xf));
    put(hexDigit((unit >> 8) & 0xf));
    put(hexDigit((unit >> 4) & 0xf));
    put(hexDigit(unit & 0xf));
}

void Cursor::string(QStringView text)
{
    put('"');
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    while (from != end) {
        const char16_t unit = *from++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
                put(char(unit));
                continue;
            }
            switch (unit) {
            case u'"': put("\\\""); break;
            case u'\\': put("\\\\"); break;
            case u'\b': put("\\b"); break;
            case u'\f': put("\\f"); break;
            case u'\n': put("\\n"); break;
            case u'\r': put("\\r"); break;
            case u'\t': put("\\t"); break;
            default: escapeUnit(unit);
            }
        } else if (unit < 0x800) {
            put(char(0xc0 | (unit >> 6)));
            put(char(0x80 | (unit & 0x3f)));
        } else if (unit < 0xd800 || unit > 0xdfff) {
            put(char(0xe0 | (unit >> 12)));
            put(char(0x80 | ((unit >> 6) & 0x3f)));
            put(char(0x80 | (unit & 0x3f)));
        } else if (unit < 0xdc00 && from != end && *from >= 0xdc00 && *from <= 0xdfff) {
            const char32_t code = 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(*from++) - 0xdc00);
            put(char(0xf0 | (code >> 18)));
            put(char(0x80 | ((code >> 12) & 0x3f)));
            put(char(0x80 | ((code >> 6) & 0x3f)));
            put(char(0x80 | (code & 0x3f)));
        } else {
            escapeUnit(unit); // a surrogate without its other half
        }
    }
    put('"');
}

// The fields of one object: each key after the break and indentation of an
// indented document (depth >= 0, the keys' own) or the comma of a compact one.
class Fields
{
public:
    Fields(Cursor &out, int depth)
        : m_out(out)
        , m_depth(depth)
    {
    }

    template<std::size_t Size>
    void key(const char (&name)[Size])
    {
        if (m_any) {
            m_out.put(',');
            if (m_depth >= 0)
                m_out.put('\n');
        }
        m_any = true;
        m_out.spaces(4 * m_depth);
        m_out.put('"');
        m_out.put(name);
        if (m_depth < 0)
            m_out.put("\":");
        else
            m_out.put("\": ");
    }
    // A line break in an indented document.
    void lineBreak()
    {
        if (m_depth >= 0)
            m_out.put('\n');
    }
    int depth() const { return m_depth; }

private:
    Cursor &m_out;
    int m_depth;
    bool m_any = false;
};

// "sources": [{"column", "line", "source"}, ...], the keys in QJsonObject's
// order; an empty array still breaks its line, as QJsonDocument does.
void putSources(Cursor &out, const QList<LinkSource> &sources, Fields &fields)
{
    fields.key("sources");
    const int depth = fields.depth();
    const bool compact = depth < 0;
    out.put('[');
    if (!compact)
        out.put('\n');
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const LinkSource &place = sources.at(i);
        if (i > 0) {
            out.put(',');
            if (!compact)
                out.put('\n');
        }
        Fields inner(out, compact ? -1 : depth + 2);
        out.spaces(4 * (depth + 1));
        out.put('{');
        inner.lineBreak();
        if (place.column > 0) {
            inner.key("column");
            out.number(place.column);
        }
        if (place.line > 0) {
            inner.key("line");
            out.number(place.line);
        }
        inner.key("source");
        out.string(place.name);
        inner.lineBreak();
        out.spaces(4 * (depth + 1));
        out.put('}');
    }
    if (!sources.isEmpty())
        fields.lineBreak();
    out.spaces(4 * depth);
    out.put(']');
}

// "warnings": ["permanent redirect", ...], as QJsonDocument writes an array
// of strings.
void putStrings(Cursor &out, const QStringList &strings, Fields &fields)
{
    const int depth = fields.depth();
    const bool compact = depth < 0;
    out.put('[');
    if (!compact)
        out.put('\n');
    for (qsizetype i = 0; i < strings.size(); ++i) {
        if (i > 0) {
            out.put(',');
            if (!compact)
                out.put('\n');
        }
        out.spaces(4 * (depth + 1));
        out.string(strings.at(i));
    }
    if (!strings.isEmpty())
        fields.lineBreak();
    out.spaces(4 * depth);
    out.put(']');
}

} // namespace

QString jsonFailingSince(const CheckResult &result)
{
    return result.failingSince.isValid() ? result.failingSince.toUTC().toString(Qt::ISODate) : QString();
}

void appendJsonString(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + stringRoom(text));
    Cursor cursor(out.data() + start);
    cursor.string(text);
    out.truncate(cursor.at() - out.constData());
}

void appendJsonResultFields(QByteArray &out, const CheckResult &result, int depth)
{
    // Room for the longest bytes the result can take, made once: each key
    // with its indentation, separator and number, each string escaped.
    const qsizetype indent = 4 * qsizetype(qMax(depth, 0) + 3);
    const QString verdict = verdictName(result.verdict);
    const QStringList warnings = result.warnings.names();
    const QString failingSince = jsonFailingSince(result);
    qsizetype room = 11 * (indent + 48) + stringRoom(result.category) + stringRoom(result.detail)
                   + stringRoom(result.finalUrl) + stringRoom(result.source) + stringRoom(result.url)
                   + stringRoom(verdict) + stringRoom(failingSince);
    for (const QString &warning : warnings)
        room += indent + 8 + stringRoom(warning);
    for (const LinkSource &place : result.sources)
        room += 5 * (indent + 40) + stringRoom(place.name);
    const qsizetype start = out.size();
    out.resize(start + room);
    Cursor cursor(out.data() + start);

    Fields fields(cursor, depth < 0 ? -1 : depth + 1);
    fields.key("category");
    cursor.string(result.category);
    fields.key("detail");
    cursor.string(result.detail);
    if (!failingSince.isEmpty()) {
        fields.key("failing_since");
        cursor.string(failingSince);
    }
    fields.key("final_url");
    cursor.string(result.finalUrl);
    fields.key("source");
    cursor.string(result.source);
    putSources(cursor, result.sources, fields);
    fields.key("status");
    cursor.number(result.status);
    fields.key("time_ms");
    cursor.number(result.timeMs);
    fields.key("url");
    cursor.string(result.url);
    fields.key("verdict");
    cursor.string(verdict);
    fields.key("warnings");
    putStrings(cursor, warnings, fields);
    out.truncate(cursor.at() - out.constData());
}
