#include "mend/writtenlink.h"

#include "core/checkresult.h"
#include "fragment/fragmentmatch.h"
#include "html/characterreference.h"

#include <algorithm>

namespace {

bool continuesCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

LineOffsets::LineOffsets(std::string_view text, bool skipByteOrderMark)
    : m_text(text)
{
    std::size_t at = skipByteOrderMark && text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    m_starts.push_back(at);
    for (at = text.find_first_of("\r\n", at); at != std::string_view::npos; at = text.find_first_of("\r\n", at)) {
        at += text.substr(at, 2) == "\r\n" ? 2 : 1;
        m_starts.push_back(at);
    }
}

std::optional<std::size_t> LineOffsets::offsetOf(int line, int column) const
{
    if (line < 1 || column < 1 || std::size_t(line) > m_starts.size())
        return std::nullopt;
    // Every byte but a UTF-8 continuation byte is a column further on.
    int counted = 1;
    std::size_t at = m_starts[std::size_t(line - 1)];
    for (; at < m_text.size() && m_text[at] != '\r' && m_text[at] != '\n'; ++at) {
        if (continuesCharacter(m_text[at]))
            continue;
        if (counted == column)
            return at;
        ++counted;
    }
    return counted == column ? std::optional<std::size_t>(at) : std::nullopt;
}

std::optional<std::size_t> writtenLength(std::string_view text, std::size_t offset, std::string_view link,
                                         bool characterReferences)
{
    if (offset > text.size() || link.empty())
        return std::nullopt;
    const std::string_view rest = text.substr(offset);
    if (rest.starts_with(link))
        return link.size();
    if (!characterReferences)
        return std::nullopt;
    // Read reference by reference while what it reads is the link's start.
    std::size_t read = 0;
    std::size_t matched = 0;
    while (matched < link.size() && read < rest.size()) {
        std::string_view piece = rest.substr(read, 1);
        std::size_t length = 1;
        CharacterReference reference;
        if (rest[read] == '&') {
            reference = readCharacterReference(rest.substr(read + 1), true);
            if (reference.length > 0) {
                piece = reference.decoded();
                length = 1 + reference.length;
            }
        }
        if (link.substr(matched, piece.size()) != piece)
            return std::nullopt;
        matched += piece.size();
        read += length;
    }
    if (matched != link.size())
        return std::nullopt;
    return read;
}

std::optional<std::size_t> definitionOffset(std::string_view text, std::string_view link)
{
    if (link.empty())
        return std::nullopt;
    for (std::size_t at = text.find(link); at != std::string_view::npos; at = text.find(link, at + 1)) {
        // What follows: the line's end, a blank (a title), or '>' after '<'.
        std::size_t before = at;
        const bool angled = before > 0 && text[before - 1] == '<';
        if (angled)
            --before;
        const std::size_t end = at + link.size();
        const bool ends = angled ? end < text.size() && text[end] == '>'
                                 : end == text.size() || std::string_view(" \t\r\n").find(text[end]) != std::string_view::npos;
        if (!ends)
            continue;
        // What comes before: blanks, "]:", a label, and at most three blanks
        // from the line's start.
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
            --before;
        if (before < 2 || text.substr(before - 2, 2) != "]:")
            continue;
        const std::size_t lineStart = [&] {
            const std::size_t lineEnd = text.find_last_of("\r\n", before - 2);
            return lineEnd == std::string_view::npos ? std::size_t(0) : lineEnd + 1;
        }();
        const std::size_t open = text.find_first_not_of(' ', lineStart);
        if (open == std::string_view::npos || open - lineStart > 3 || text[open] != '[' || open >= before - 2)
            continue;
        return at;
    }
    return std::nullopt;
}

std::string encodedName(std::string_view name)
{
    constexpr std::string_view Encoded = " \"#%'()<>?[\\]^`{|}";
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string written;
    written.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || Encoded.find(c) != std::string_view::npos) {
            written += '%';
            written += Hex[byte >> 4];
            written += Hex[byte & 0xF];
        } else {
            written += c;
        }
    }
    return written;
}

std::string htmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

namespace {

// Whether a Markdown destination ends where the text does: its
// parentheses balanced, no blank, no angle bracket.
bool fitsMarkdownDestination(std::string_view text)
{
    int depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return false;
        else if (c == ' ' || c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return depth == 0;
}

// Where the link's fragment starts as written: its first '#', but in HTML
// none that starts a numeric reference ("&#35;").
// Whether a piece of a link as written, its %XX decoded, is `name`.
bool names(std::string_view piece, std::string_view name)
{
    if (name.empty())
        return true; // nothing to compare with
    const std::optional<std::string> decoded = decodeFragment(piece);
    return decoded && *decoded == name;
}

std::size_t fragmentStart(std::string_view written, bool html)
{
    for (std::size_t at = written.find('#'); at != std::string_view::npos; at = written.find('#', at + 1)) {
        if (!html || at == 0 || written[at - 1] != '&')
            return at;
    }
    return std::string_view::npos;
}

} // namespace

std::optional<std::string> mendedLink(std::string_view written, const LinkMend &mend, bool html)
{
    const QByteArray text = mend.text.toUtf8();
    const std::string_view name(text.constData(), std::size_t(text.size()));
    const QByteArray replaced = mend.replaces.toUtf8();
    const std::string_view from(replaced.constData(), std::size_t(replaced.size()));
    if (name.empty())
        return std::nullopt;
    switch (mend.kind) {
    case LinkMend::Kind::None:
        return std::nullopt;
    case LinkMend::Kind::Fragment: {
        const std::size_t hash = fragmentStart(written, html);
        if (hash == std::string_view::npos)
            return std::nullopt;
        // A fragment directive (":~:text=...") is the browser's, kept.
        const std::size_t directive = std::min(written.find(":~:", hash), written.size());
        if (!names(written.substr(hash + 1, directive - hash - 1), from))
            return std::nullopt;
        return std::string(written.substr(0, hash + 1)) + encodedName(name) + std::string(written.substr(directive));
    }
    case LinkMend::Kind::FileName: {
        const std::size_t pathEnd = std::min({written.find('?'), fragmentStart(written, html), written.size()});
        const std::size_t slash = written.substr(0, pathEnd).rfind('/');
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        if (start >= pathEnd || !names(written.substr(start, pathEnd - start), from))
            return std::nullopt;
        return std::string(written.substr(0, start)) + encodedName(name) + std::string(written.substr(pathEnd));
    }
    case LinkMend::Kind::Address: {
        if (!html && !fitsMarkdownDestination(name))
            return std::nullopt;
        std::string mended = html ? htmlEscaped(name) : std::string(name);
        const std::size_t hash = fragmentStart(written, html);
        if (hash != std::string_view::npos && name.find('#') == std::string_view::npos)
            mended += written.substr(hash);
        return mended;
    }
    }
    return std::nullopt;
}
