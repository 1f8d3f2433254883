#include "html/htmltokenizer.h"

#include "html/characterreference.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The states and their transitions follow the WHATWG HTML standard's
// tokenization section, state by state, with two liberties that change no
// token: character references are read by one function that looks ahead
// (the whole input is in memory), and runs of ordinary bytes are taken in
// one step. Input-stream preprocessing (CR LF and lone CR become LF) happens
// as bytes are read: peek() shows a CR as LF, advance() steps over CR LF.

enum class HtmlTokenizer::State : std::uint8_t {
    Data,
    Rcdata,
    Rawtext,
    ScriptData,
    Plaintext,
    TagOpen,
    EndTagOpen,
    TagName,
    RcdataLessThanSign,
    RcdataEndTagOpen,
    RcdataEndTagName,
    RawtextLessThanSign,
    RawtextEndTagOpen,
    RawtextEndTagName,
    ScriptDataLessThanSign,
    ScriptDataEndTagOpen,
    ScriptDataEndTagName,
    ScriptDataEscapeStart,
    ScriptDataEscapeStartDash,
    ScriptDataEscaped,
    ScriptDataEscapedDash,
    ScriptDataEscapedDashDash,
    ScriptDataEscapedLessThanSign,
    ScriptDataEscapedEndTagOpen,
    ScriptDataEscapedEndTagName,
    ScriptDataDoubleEscapeStart,
    ScriptDataDoubleEscaped,
    ScriptDataDoubleEscapedDash,
    ScriptDataDoubleEscapedDashDash,
    ScriptDataDoubleEscapedLessThanSign,
    ScriptDataDoubleEscapeEnd,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeAttributeValue,
    AttributeValueDoubleQuoted,
    AttributeValueSingleQuoted,
    AttributeValueUnquoted,
    AfterAttributeValueQuoted,
    SelfClosingStartTag,
    BogusComment,
    MarkupDeclarationOpen,
    CommentStart,
    CommentStartDash,
    Comment,
    CommentLessThanSign,
    CommentLessThanSignBang,
    CommentLessThanSignBangDash,
    CommentLessThanSignBangDashDash,
    CommentEndDash,
    CommentEnd,
    CommentEndBang,
    Doctype,
    BeforeDoctypeName,
    DoctypeName,
    AfterDoctypeName,
    AfterDoctypePublicKeyword,
    BeforeDoctypePublicIdentifier,
    DoctypePublicIdentifierDoubleQuoted,
    DoctypePublicIdentifierSingleQuoted,
    AfterDoctypePublicIdentifier,
    BetweenDoctypePublicAndSystemIdentifiers,
    AfterDoctypeSystemKeyword,
    BeforeDoctypeSystemIdentifier,
    DoctypeSystemIdentifierDoubleQuoted,
    DoctypeSystemIdentifierSingleQuoted,
    AfterDoctypeSystemIdentifier,
    BogusDoctype,
    CdataSection,
    CdataSectionBracket,
    CdataSectionEnd,
};

namespace {

constexpr int Eof = -1;
constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// A set of bytes, for the loops that take runs of ordinary bytes.
struct ByteSet
{
    std::array<bool, 256> has{};
    constexpr ByteSet(std::string_view bytes)
    {
        for (char c : bytes)
            has[static_cast<unsigned char>(c)] = true;
    }
};

using namespace std::string_view_literals;
// What ends a run in each state: every byte the state treats specially,
// and CR, which the input preprocessing turns into LF.
constexpr ByteSet DataStops("<&\0\r"sv);
constexpr ByteSet RawtextStops("<\0\r"sv);
constexpr ByteSet PlaintextStops("\0\r"sv);
constexpr ByteSet TagNameStops("\t\n\f\r />\0"sv);
constexpr ByteSet AttributeNameStops("\t\n\f\r />=\0"sv);
constexpr ByteSet DoubleQuotedStops("\"&\0\r"sv);
constexpr ByteSet SingleQuotedStops("'&\0\r"sv);
constexpr ByteSet UnquotedStops("\t\n\f\r &>\0"sv);
constexpr ByteSet CommentStops("<-\0\r"sv);
constexpr ByteSet BogusCommentStops(">\0\r"sv);
constexpr ByteSet EscapedStops("-<\0\r"sv);
constexpr ByteSet CdataStops("]\r"sv);

constexpr std::array<char, 256> LowerTable = [] {
    std::array<char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = char(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return table;
}();

bool isWhitespace(int c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}

bool isUpper(int c)
{
    return c >= 'A' && c <= 'Z';
}

bool isAlpha(int c)
{
    return isUpper(c) || (c >= 'a' && c <= 'z');
}

char lower(int c)
{
    return LowerTable[static_cast<unsigned char>(c)];
}

// The first byte at or after pos that is in `stops`, or size. Sixteen bytes
// at a time find the candidates, the table confirms them. The candidates are
// A, B, C and, by Blanks, either NUL and CR (for sets without whitespace, so
// that line breaks in text cost nothing) or every byte up to the space.
enum class Blanks { NulAndCr, UpToSpace };

template <Blanks Low, char A, char B = A, char C = A>
std::size_t skip(const ByteSet &stops, const char *input, std::size_t pos, std::size_t size)
{
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi8(A), b = _mm_set1_epi8(B), c = _mm_set1_epi8(C);
    const __m128i nul = _mm_setzero_si128(), cr = _mm_set1_epi8('\r'), space = _mm_set1_epi8(' ');
    while (pos + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(input + pos));
        __m128i hit = Low == Blanks::UpToSpace
                          ? _mm_cmpeq_epi8(_mm_min_epu8(v, space), v)
                          : _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, cr));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, a));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, b));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, c));
        for (unsigned mask = unsigned(_mm_movemask_epi8(hit)); mask != 0; mask &= mask - 1) {
            const std::size_t at = pos + unsigned(__builtin_ctz(mask));
            if (stops.has[static_cast<unsigned char>(input[at])])
                return at;
        }
        pos += 16;
    }
#endif
    while (pos < size && !stops.has[static_cast<unsigned char>(input[pos])])
        ++pos;
    return pos;
}

void appendLower(std::string &out, const char *begin, const char *end)
{
    const std::size_t old = out.size();
    out.append(begin, std::size_t(end - begin));
    for (auto it = out.begin() + std::ptrdiff_t(old); it != out.end(); ++it)
        *it = LowerTable[static_cast<unsigned char>(*it)];
}

} // namespace

HtmlTokenizer::HtmlTokenizer(HtmlEmitter &emitter) : m_emitter(emitter) {}

int HtmlTokenizer::peek() const
{
    if (m_pos >= m_size)
        return Eof;
    const auto c = static_cast<unsigned char>(m_input[m_pos]);
    return c == '\r' ? '\n' : c;
}

void HtmlTokenizer::advance()
{
    if (m_input[m_pos] == '\r' && m_pos + 1 < m_size && m_input[m_pos + 1] == '\n')
        m_pos += 2;
    else
        ++m_pos;
}

bool HtmlTokenizer::lookaheadIs(std::string_view word, bool caseInsensitive) const
{
    if (m_size - m_pos < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = m_input[m_pos + i];
        if ((caseInsensitive ? lower(c) : c) != word[i])
            return false;
    }
    return true;
}

void HtmlTokenizer::text(std::size_t offset, std::size_t length)
{
    if (!m_wantsText || length == 0)
        return;
    if (offset == m_textEnd && m_textEnd != m_textBegin) {
        m_textEnd += length;
        return;
    }
    flushText();
    m_textBegin = offset;
    m_textEnd = offset + length;
}

void HtmlTokenizer::decodedText(std::string_view piece, std::size_t offset)
{
    if (!m_wantsText)
        return;
    flushText();
    m_emitter.characters(piece, offset);
}

void HtmlTokenizer::currentCharAsText()
{
    if (m_input[m_pos] == '\r')
        decodedText("\n", m_pos);
    else
        text(m_pos, 1);
    advance();
}

void HtmlTokenizer::flushText()
{
    if (m_textEnd == m_textBegin)
        return;
    const std::string_view piece(m_input + m_textBegin, m_textEnd - m_textBegin);
    const std::size_t offset = m_textBegin;
    m_textBegin = m_textEnd = 0;
    m_emitter.characters(piece, offset);
}

void HtmlTokenizer::referenceInText()
{
    const CharacterReference ref
        = readCharacterReference(std::string_view(m_input + m_pos + 1, m_size - m_pos - 1), false);
    if (ref.length == 0) {
        text(m_pos, 1);
        ++m_pos;
        return;
    }
    decodedText(ref.decoded(), m_pos);
    m_pos += 1 + ref.length;
}

void HtmlTokenizer::referenceInAttribute()
{
    const CharacterReference ref
        = readCharacterReference(std::string_view(m_input + m_pos + 1, m_size - m_pos - 1), true);
    if (ref.length == 0) {
        m_arena += '&';
        ++m_pos;
        return;
    }
    m_arena += ref.decoded();
    m_attributeSpans.back().valueAsWritten = false;
    m_pos += 1 + ref.length;
}

void HtmlTokenizer::beginTag(bool endTag, std::size_t offset)
{
    m_tagName.clear();
    m_endTag = endTag;
    m_selfClosing = false;
    m_tagOffset = offset;
    m_arena.clear();
    m_attributeSpans.clear();
}

void HtmlTokenizer::beginAttribute()
{
    const std::size_t at = m_arena.size();
    m_attributeSpans.push_back({at, at, at, at, m_pos, m_pos, true});
}

void HtmlTokenizer::endAttributeName()
{
    AttributeSpan &span = m_attributeSpans.back();
    span.nameEnd = span.valueBegin = span.valueEnd = m_arena.size();
    span.valueOffset = span.valueInputEnd = m_pos;
}

void HtmlTokenizer::beginValue()
{
    AttributeSpan &span = m_attributeSpans.back();
    span.valueBegin = span.valueEnd = m_arena.size();
    span.valueOffset = span.valueInputEnd = m_pos;
}

void HtmlTokenizer::endValue()
{
    AttributeSpan &span = m_attributeSpans.back();
    span.valueEnd = m_arena.size();
    span.valueInputEnd = m_pos;
}

HtmlTokenizer::State HtmlTokenizer::emitTag()
{
    flushText();
    m_attributes.clear();
    // Of attributes with the same name only the first counts. Tags with
    // many attributes check through a set, so no tag costs quadratic time.
    const bool many = m_attributeSpans.size() > 16;
    if (many)
        m_seenNames.clear();
    for (const AttributeSpan &span : m_attributeSpans) {
        const std::string_view name(m_arena.data() + span.nameBegin, span.nameEnd - span.nameBegin);
        bool duplicate = false;
        if (many) {
            duplicate = !m_seenNames.insert(name).second;
        } else {
            for (const HtmlAttribute &kept : m_attributes)
                duplicate = duplicate || kept.name == name;
        }
        if (duplicate)
            continue;
        m_attributes.push_back({name,
                                std::string_view(m_arena.data() + span.valueBegin, span.valueEnd - span.valueBegin),
                                span.valueOffset, span.valueInputEnd, span.valueAsWritten});
    }
    HtmlTag tag{m_tagName, m_attributes, m_selfClosing, m_tagOffset, m_pos};
    if (m_endTag) {
        m_emitter.endTag(tag);
        if (m_followsElements)
            m_foreign.endTag(m_tagName);
        return State::Data;
    }
    if (m_followsElements)
        tag.ns = m_foreign.startTag(tag);
    m_emitter.startTag(tag);
    m_lastStartTag = m_tagName;
    return contentAfterStartTag(tag.ns);
}

HtmlTokenizer::State HtmlTokenizer::contentAfterStartTag(HtmlNamespace ns)
{
    // Inside svg and math, style, script and title are foreign elements
    // whose content is tokenized as markup.
    if (!m_followsElements || ns != HtmlNamespace::Html)
        return State::Data;
    const std::string_view name = m_tagName;
    // Every name below is 3 to 9 letters long; most tags are not.
    if (name.size() < 3 || name.size() > 9)
        return State::Data;
    if (name == "title" || name == "textarea")
        return State::Rcdata;
    if (name == "style" || name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes")
        return State::Rawtext;
    if (name == "script")
        return State::ScriptData;
    if (name == "plaintext")
        return State::Plaintext;
    return State::Data;
}

void HtmlTokenizer::beginComment(std::size_t offset)
{
    m_comment.clear();
    m_commentOffset = offset;
}

void HtmlTokenizer::emitComment()
{
    flushText();
    m_emitter.comment(m_comment, m_commentOffset);
}

void HtmlTokenizer::beginDoctype()
{
    m_doctypeName.clear();
    m_publicId.clear();
    m_systemId.clear();
    m_hasName = m_hasPublicId = m_hasSystemId = m_forceQuirks = false;
}

void HtmlTokenizer::emitDoctype()
{
    flushText();
    m_emitter.doctype({m_doctypeName, m_publicId, m_systemId, m_hasName, m_hasPublicId, m_hasSystemId,
                       m_forceQuirks});
}

void HtmlTokenizer::run(std::string_view input, HtmlContent initial, std::string_view lastStartTag)
{
    m_input = input.data();
    m_size = input.size();
    m_pos = 0;
    m_wantsText = m_emitter.wantsText();
    m_textBegin = m_textEnd = 0;
    m_lastStartTag.assign(lastStartTag);
    m_foreign.clear();
    m_tagName.clear();

    State state = State::Data;
    switch (initial) {
    case HtmlContent::Data: state = State::Data; break;
    case HtmlContent::Rcdata: state = State::Rcdata; break;
    case HtmlContent::Rawtext: state = State::Rawtext; break;
    case HtmlContent::ScriptData: state = State::ScriptData; break;
    case HtmlContent::Plaintext: state = State::Plaintext; break;
    case HtmlContent::CdataSection: state = State::CdataSection; break;
    }

    // The end-tag-name states of the raw-text content models differ only in
    // the state they fall back to; this is the one of the current run.
    State rawFallback = State::Data;

    for (;;) {
        switch (state) {
        case State::Data: {
            if (!m_wantsText) {
                if (atEnd())
                    return finish();
                const void *lt = std::memchr(m_input + m_pos, '<', m_size - m_pos);
                if (!lt) {
                    m_pos = m_size;
                    return finish();
                }
                m_lessThanOffset = std::size_t(static_cast<const char *>(lt) - m_input);
                m_pos = m_lessThanOffset + 1;
                state = State::TagOpen;
                break;
            }
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::NulAndCr, '<', '&'>(DataStops, m_input, m_pos, m_size);
            text(start, m_pos - start);
            if (atEnd())
                return finish();
            const char c = m_input[m_pos];
            if (c == '<') {
                m_lessThanOffset = m_pos++;
                state = State::TagOpen;
            } else if (c == '&') {
                referenceInText();
            } else if (c == '\r') {
                currentCharAsText();
            } else { // NUL stays itself in data
                text(m_pos++, 1);
            }
            break;
        }
        case State::Rcdata:
        case State::Rawtext:
        case State::ScriptData: {
            const State lessThan = state == State::Rcdata    ? State::RcdataLessThanSign
                                   : state == State::Rawtext ? State::RawtextLessThanSign
                                                             : State::ScriptDataLessThanSign;
            if (!m_wantsText) {
                // References and replacements change only text: look for '<'.
                if (atEnd())
                    return finish();
                const void *lt = std::memchr(m_input + m_pos, '<', m_size - m_pos);
                if (!lt) {
                    m_pos = m_size;
                    return finish();
                }
                m_lessThanOffset = std::size_t(static_cast<const char *>(lt) - m_input);
                m_pos = m_lessThanOffset + 1;
                state = lessThan;
                break;
            }
            const std::size_t start = m_pos;
            m_pos = state == State::Rcdata ? skip<Blanks::NulAndCr, '<', '&'>(DataStops, m_input, m_pos, m_size)
                                              : skip<Blanks::NulAndCr, '<'>(RawtextStops, m_input, m_pos, m_size);
            text(start, m_pos - start);
            if (atEnd())
                return finish();
            const char c = m_input[m_pos];
            if (c == '<') {
                m_lessThanOffset = m_pos++;
                state = lessThan;
            } else if (c == '&') {
                referenceInText();
            } else if (c == '\r') {
                currentCharAsText();
            } else {
                decodedText(Replacement, m_pos++);
            }
            break;
        }
        case State::Plaintext: {
            if (!m_wantsText) {
                m_pos = m_size;
                return finish();
            }
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::NulAndCr, '\0'>(PlaintextStops, m_input, m_pos, m_size);
            text(start, m_pos - start);
            if (atEnd())
                return finish();
            if (m_input[m_pos] == '\r')
                currentCharAsText();
            else
                decodedText(Replacement, m_pos++);
            break;
        }
        case State::TagOpen: {
            const int c = peek();
            if (c == '!') {
                ++m_pos;
                state = State::MarkupDeclarationOpen;
            } else if (c == '/') {
                ++m_pos;
                state = State::EndTagOpen;
            } else if (isAlpha(c)) {
                beginTag(false, m_lessThanOffset);
                state = State::TagName;
            } else if (c == '?') {
                beginComment(m_lessThanOffset);
                state = State::BogusComment;
            } else {
                text(m_lessThanOffset, 1);
                state = State::Data;
            }
            break;
        }
        case State::EndTagOpen: {
            const int c = peek();
            if (isAlpha(c)) {
                beginTag(true, m_lessThanOffset);
                state = State::TagName;
            } else if (c == '>') {
                ++m_pos;
                state = State::Data;
            } else if (c == Eof) {
                text(m_lessThanOffset, 2);
                return finish();
            } else {
                beginComment(m_lessThanOffset);
                state = State::BogusComment;
            }
            break;
        }
        case State::TagName: {
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::UpToSpace, '/', '>'>(TagNameStops, m_input, m_pos, m_size);
            appendLower(m_tagName, m_input + start, m_input + m_pos);
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                state = State::BeforeAttributeName;
            } else if (c == '/') {
                ++m_pos;
                state = State::SelfClosingStartTag;
            } else if (c == '>') {
                ++m_pos;
                state = emitTag();
            } else if (c == 0) {
                m_tagName += Replacement;
                ++m_pos;
            } else { // end of input inside a tag drops the tag
                return finish();
            }
            break;
        }
        case State::RcdataLessThanSign:
        case State::RawtextLessThanSign: {
            const State content = state == State::RcdataLessThanSign ? State::Rcdata : State::Rawtext;
            if (peek() == '/') {
                ++m_pos;
                state = content == State::Rcdata ? State::RcdataEndTagOpen : State::RawtextEndTagOpen;
            } else {
                text(m_lessThanOffset, 1);
                state = content;
            }
            break;
        }
        case State::RcdataEndTagOpen:
        case State::RawtextEndTagOpen:
        case State::ScriptDataEndTagOpen:
        case State::ScriptDataEscapedEndTagOpen: {
            State content = State::ScriptDataEscaped, name = State::ScriptDataEscapedEndTagName;
            if (state == State::RcdataEndTagOpen)
                content = State::Rcdata, name = State::RcdataEndTagName;
            else if (state == State::RawtextEndTagOpen)
                content = State::Rawtext, name = State::RawtextEndTagName;
            else if (state == State::ScriptDataEndTagOpen)
                content = State::ScriptData, name = State::ScriptDataEndTagName;
            if (isAlpha(peek())) {
                beginTag(true, m_lessThanOffset);
                rawFallback = content;
                state = name;
            } else {
                text(m_lessThanOffset, 2);
                state = content;
            }
            break;
        }
        case State::RcdataEndTagName:
        case State::RawtextEndTagName:
        case State::ScriptDataEndTagName:
        case State::ScriptDataEscapedEndTagName: {
            const int c = peek();
            if (isAlpha(c)) {
                m_tagName += lower(c);
                ++m_pos;
            } else if (isWhitespace(c) && appropriateEndTag()) {
                advance();
                state = State::BeforeAttributeName;
            } else if (c == '/' && appropriateEndTag()) {
                ++m_pos;
                state = State::SelfClosingStartTag;
            } else if (c == '>' && appropriateEndTag()) {
                ++m_pos;
                state = emitTag();
            } else {
                // "</" and the letters, as text: exactly the input read since '<'.
                text(m_lessThanOffset, m_pos - m_lessThanOffset);
                state = rawFallback;
            }
            break;
        }
        case State::ScriptDataLessThanSign: {
            const int c = peek();
            if (c == '/') {
                ++m_pos;
                state = State::ScriptDataEndTagOpen;
            } else if (c == '!') {
                ++m_pos;
                text(m_lessThanOffset, 2);
                state = State::ScriptDataEscapeStart;
            } else {
                text(m_lessThanOffset, 1);
                state = State::ScriptData;
            }
            break;
        }
        case State::ScriptDataEscapeStart:
        case State::ScriptDataEscapeStartDash: {
            if (peek() == '-') {
                text(m_pos++, 1);
                state = state == State::ScriptDataEscapeStart ? State::ScriptDataEscapeStartDash
                                                              : State::ScriptDataEscapedDashDash;
            } else {
                state = State::ScriptData;
            }
            break;
        }
        case State::ScriptDataEscaped:
        case State::ScriptDataDoubleEscaped: {
            const bool doubled = state == State::ScriptDataDoubleEscaped;
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::NulAndCr, '-', '<'>(EscapedStops, m_input, m_pos, m_size);
            text(start, m_pos - start);
            if (atEnd())
                return finish();
            const char c = m_input[m_pos];
            if (c == '-') {
                text(m_pos++, 1);
                state = doubled ? State::ScriptDataDoubleEscapedDash : State::ScriptDataEscapedDash;
            } else if (c == '<') {
                m_lessThanOffset = m_pos++;
                if (doubled) {
                    text(m_lessThanOffset, 1);
                    state = State::ScriptDataDoubleEscapedLessThanSign;
                } else {
                    state = State::ScriptDataEscapedLessThanSign;
                }
            } else if (c == '\r') {
                currentCharAsText();
            } else {
                decodedText(Replacement, m_pos++);
            }
            break;
        }
        case State::ScriptDataEscapedDash:
        case State::ScriptDataEscapedDashDash:
        case State::ScriptDataDoubleEscapedDash:
        case State::ScriptDataDoubleEscapedDashDash: {
            const bool doubled
                = state == State::ScriptDataDoubleEscapedDash || state == State::ScriptDataDoubleEscapedDashDash;
            const bool dashDash
                = state == State::ScriptDataEscapedDashDash || state == State::ScriptDataDoubleEscapedDashDash;
            const State body = doubled ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
            const int c = peek();
            if (c == '-') {
                text(m_pos++, 1);
                state = doubled ? State::ScriptDataDoubleEscapedDashDash : State::ScriptDataEscapedDashDash;
            } else if (c == '<') {
                m_lessThanOffset = m_pos++;
                if (doubled) {
                    text(m_lessThanOffset, 1);
                    state = State::ScriptDataDoubleEscapedLessThanSign;
                } else {
                    state = State::ScriptDataEscapedLessThanSign;
                }
            } else if (c == '>' && dashDash) {
                text(m_pos++, 1);
                state = State::ScriptData;
            } else if (c == 0) {
                decodedText(Replacement, m_pos++);
                state = body;
            } else if (c == Eof) {
                return finish();
            } else {
                currentCharAsText();
                state = body;
            }
            break;
        }
        case State::ScriptDataEscapedLessThanSign: {
            const int c = peek();
            if (c == '/') {
                ++m_pos;
                state = State::ScriptDataEscapedEndTagOpen;
            } else if (isAlpha(c)) {
                m_temporary.clear();
                text(m_lessThanOffset, 1);
                state = State::ScriptDataDoubleEscapeStart;
            } else {
                text(m_lessThanOffset, 1);
                state = State::ScriptDataEscaped;
            }
            break;
        }
        case State::ScriptDataDoubleEscapeStart:
        case State::ScriptDataDoubleEscapeEnd: {
            const bool start = state == State::ScriptDataDoubleEscapeStart;
            const int c = peek();
            if (isWhitespace(c) || c == '/' || c == '>') {
                const bool script = m_temporary == "script";
                if (start)
                    state = script ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
                else
                    state = script ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
                currentCharAsText();
            } else if (isAlpha(c)) {
                // Only a short buffer is needed to tell "script" from the rest.
                if (m_temporary.size() < 8)
                    m_temporary += lower(c);
                text(m_pos++, 1);
            } else {
                state = start ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
            }
            break;
        }
        case State::ScriptDataDoubleEscapedLessThanSign: {
            if (peek() == '/') {
                m_temporary.clear();
                text(m_pos++, 1);
                state = State::ScriptDataDoubleEscapeEnd;
            } else {
                state = State::ScriptDataDoubleEscaped;
            }
            break;
        }
        case State::BeforeAttributeName: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
            } else if (c == '/' || c == '>' || c == Eof) {
                state = State::AfterAttributeName;
            } else if (c == '=') {
                beginAttribute();
                m_arena += '=';
                ++m_pos;
                state = State::AttributeName;
            } else {
                beginAttribute();
                state = State::AttributeName;
            }
            break;
        }
        case State::AttributeName: {
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::UpToSpace, '/', '>', '='>(AttributeNameStops, m_input, m_pos, m_size);
            appendLower(m_arena, m_input + start, m_input + m_pos);
            const int c = peek();
            if (c == '=') {
                endAttributeName();
                ++m_pos;
                state = State::BeforeAttributeValue;
            } else if (c == 0) {
                m_arena += Replacement;
                ++m_pos;
            } else {
                endAttributeName();
                state = State::AfterAttributeName;
            }
            break;
        }
        case State::AfterAttributeName: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
            } else if (c == '/') {
                ++m_pos;
                state = State::SelfClosingStartTag;
            } else if (c == '=') {
                ++m_pos;
                state = State::BeforeAttributeValue;
            } else if (c == '>') {
                ++m_pos;
                state = emitTag();
            } else if (c == Eof) {
                return finish();
            } else {
                beginAttribute();
                state = State::AttributeName;
            }
            break;
        }
        case State::BeforeAttributeValue: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
            } else if (c == '"') {
                ++m_pos;
                beginValue();
                state = State::AttributeValueDoubleQuoted;
            } else if (c == '\'') {
                ++m_pos;
                beginValue();
                state = State::AttributeValueSingleQuoted;
            } else if (c == '>') {
                ++m_pos;
                state = emitTag();
            } else {
                beginValue();
                state = State::AttributeValueUnquoted;
            }
            break;
        }
        case State::AttributeValueDoubleQuoted:
        case State::AttributeValueSingleQuoted: {
            const bool doubleQuoted = state == State::AttributeValueDoubleQuoted;
            const std::size_t start = m_pos;
            m_pos = doubleQuoted ? skip<Blanks::NulAndCr, '"', '&'>(DoubleQuotedStops, m_input, m_pos, m_size)
                                 : skip<Blanks::NulAndCr, '\'', '&'>(SingleQuotedStops, m_input, m_pos, m_size);
            m_arena.append(m_input + start, m_pos - start);
            if (atEnd())
                return finish();
            const char c = m_input[m_pos];
            if (c == '&') {
                referenceInAttribute();
            } else if (c == '\0') {
                m_arena += Replacement;
                m_attributeSpans.back().valueAsWritten = false;
                ++m_pos;
            } else if (c == '\r') {
                m_arena += '\n';
                m_attributeSpans.back().valueAsWritten = false;
                advance();
            } else { // the closing quote
                endValue();
                ++m_pos;
                state = State::AfterAttributeValueQuoted;
            }
            break;
        }
        case State::AttributeValueUnquoted: {
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::UpToSpace, '&', '>'>(UnquotedStops, m_input, m_pos, m_size);
            m_arena.append(m_input + start, m_pos - start);
            if (atEnd())
                return finish();
            const char c = m_input[m_pos];
            if (c == '&') {
                referenceInAttribute();
            } else if (c == '\0') {
                m_arena += Replacement;
                m_attributeSpans.back().valueAsWritten = false;
                ++m_pos;
            } else if (c == '>') {
                endValue();
                ++m_pos;
                state = emitTag();
            } else { // whitespace
                endValue();
                advance();
                state = State::BeforeAttributeName;
            }
            break;
        }
        case State::AfterAttributeValueQuoted: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                state = State::BeforeAttributeName;
            } else if (c == '/') {
                ++m_pos;
                state = State::SelfClosingStartTag;
            } else if (c == '>') {
                ++m_pos;
                state = emitTag();
            } else if (c == Eof) {
                return finish();
            } else {
                state = State::BeforeAttributeName;
            }
            break;
        }
        case State::SelfClosingStartTag: {
            const int c = peek();
            if (c == '>') {
                m_selfClosing = true;
                ++m_pos;
                state = emitTag();
            } else if (c == Eof) {
                return finish();
            } else {
                state = State::BeforeAttributeName;
            }
            break;
        }
        case State::BogusComment: {
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::NulAndCr, '>'>(BogusCommentStops, m_input, m_pos, m_size);
            m_comment.append(m_input + start, m_pos - start);
            if (atEnd()) {
                emitComment();
                return finish();
            }
            const char c = m_input[m_pos];
            if (c == '>') {
                ++m_pos;
                emitComment();
                state = State::Data;
            } else if (c == '\0') {
                m_comment += Replacement;
                ++m_pos;
            } else {
                m_comment += '\n';
                advance();
            }
            break;
        }
        case State::MarkupDeclarationOpen: {
            if (lookaheadIs("--", false)) {
                m_pos += 2;
                beginComment(m_lessThanOffset);
                state = State::CommentStart;
            } else if (lookaheadIs("doctype", true)) {
                m_pos += 7;
                state = State::Doctype;
            } else if (lookaheadIs("[CDATA[", false)) {
                m_pos += 7;
                if (m_followsElements && m_foreign.cdataIsText()) {
                    state = State::CdataSection;
                } else {
                    beginComment(m_lessThanOffset);
                    m_comment = "[CDATA[";
                    state = State::BogusComment;
                }
            } else {
                beginComment(m_lessThanOffset);
                state = State::BogusComment;
            }
            break;
        }
        case State::CommentStart: {
            const int c = peek();
            if (c == '-') {
                ++m_pos;
                state = State::CommentStartDash;
            } else if (c == '>') {
                ++m_pos;
                emitComment();
                state = State::Data;
            } else {
                state = State::Comment;
            }
            break;
        }
        case State::CommentStartDash: {
            const int c = peek();
            if (c == '-') {
                ++m_pos;
                state = State::CommentEnd;
            } else if (c == '>') {
                ++m_pos;
                emitComment();
                state = State::Data;
            } else if (c == Eof) {
                emitComment();
                return finish();
            } else {
                m_comment += '-';
                state = State::Comment;
            }
            break;
        }
        case State::Comment: {
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::NulAndCr, '<', '-'>(CommentStops, m_input, m_pos, m_size);
            m_comment.append(m_input + start, m_pos - start);
            if (atEnd()) {
                emitComment();
                return finish();
            }
            const char c = m_input[m_pos];
            if (c == '<') {
                m_comment += '<';
                ++m_pos;
                state = State::CommentLessThanSign;
            } else if (c == '-') {
                ++m_pos;
                state = State::CommentEndDash;
            } else if (c == '\0') {
                m_comment += Replacement;
                ++m_pos;
            } else {
                m_comment += '\n';
                advance();
            }
            break;
        }
        case State::CommentLessThanSign: {
            const int c = peek();
            if (c == '!') {
                m_comment += '!';
                ++m_pos;
                state = State::CommentLessThanSignBang;
            } else if (c == '<') {
                m_comment += '<';
                ++m_pos;
            } else {
                state = State::Comment;
            }
            break;
        }
        case State::CommentLessThanSignBang:
            if (peek() == '-') {
                ++m_pos;
                state = State::CommentLessThanSignBangDash;
            } else {
                state = State::Comment;
            }
            break;
        case State::CommentLessThanSignBangDash:
            if (peek() == '-') {
                ++m_pos;
                state = State::CommentLessThanSignBangDashDash;
            } else {
                state = State::CommentEndDash;
            }
            break;
        case State::CommentLessThanSignBangDashDash:
            // A nested "<!--" is an error that changes no token.
            state = State::CommentEnd;
            break;
        case State::CommentEndDash: {
            const int c = peek();
            if (c == '-') {
                ++m_pos;
                state = State::CommentEnd;
            } else if (c == Eof) {
                emitComment();
                return finish();
            } else {
                m_comment += '-';
                state = State::Comment;
            }
            break;
        }
        case State::CommentEnd: {
            const int c = peek();
            if (c == '>') {
                ++m_pos;
                emitComment();
                state = State::Data;
            } else if (c == '!') {
                ++m_pos;
                state = State::CommentEndBang;
            } else if (c == '-') {
                m_comment += '-';
                ++m_pos;
            } else if (c == Eof) {
                emitComment();
                return finish();
            } else {
                m_comment += "--";
                state = State::Comment;
            }
            break;
        }
        case State::CommentEndBang: {
            const int c = peek();
            if (c == '-') {
                m_comment += "--!";
                ++m_pos;
                state = State::CommentEndDash;
            } else if (c == '>') {
                ++m_pos;
                emitComment();
                state = State::Data;
            } else if (c == Eof) {
                emitComment();
                return finish();
            } else {
                m_comment += "--!";
                state = State::Comment;
            }
            break;
        }
        case State::Doctype: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                state = State::BeforeDoctypeName;
            } else if (c == Eof) {
                beginDoctype();
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else {
                state = State::BeforeDoctypeName;
            }
            break;
        }
        case State::BeforeDoctypeName: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                break;
            }
            beginDoctype();
            if (c == '>' || c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                if (c == Eof)
                    return finish();
                ++m_pos;
                state = State::Data;
                break;
            }
            m_hasName = true;
            state = State::DoctypeName;
            break;
        }
        case State::DoctypeName: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                state = State::AfterDoctypeName;
            } else if (c == '>') {
                ++m_pos;
                emitDoctype();
                state = State::Data;
            } else if (c == 0) {
                m_doctypeName += Replacement;
                ++m_pos;
            } else if (c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else {
                m_doctypeName += lower(c);
                ++m_pos;
            }
            break;
        }
        case State::AfterDoctypeName: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
            } else if (c == '>') {
                ++m_pos;
                emitDoctype();
                state = State::Data;
            } else if (c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else if (lookaheadIs("public", true)) {
                m_pos += 6;
                state = State::AfterDoctypePublicKeyword;
            } else if (lookaheadIs("system", true)) {
                m_pos += 6;
                state = State::AfterDoctypeSystemKeyword;
            } else {
                m_forceQuirks = true;
                state = State::BogusDoctype;
            }
            break;
        }
        case State::AfterDoctypePublicKeyword:
        case State::BeforeDoctypePublicIdentifier:
        case State::AfterDoctypeSystemKeyword:
        case State::BeforeDoctypeSystemIdentifier: {
            // The keyword states differ from the "before" states only in
            // parse errors, and in moving on at the first whitespace.
            const bool publicId
                = state == State::AfterDoctypePublicKeyword || state == State::BeforeDoctypePublicIdentifier;
            const bool keyword
                = state == State::AfterDoctypePublicKeyword || state == State::AfterDoctypeSystemKeyword;
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                if (keyword)
                    state = publicId ? State::BeforeDoctypePublicIdentifier : State::BeforeDoctypeSystemIdentifier;
            } else if (c == '"' || c == '\'') {
                ++m_pos;
                if (publicId) {
                    m_hasPublicId = true;
                    state = c == '"' ? State::DoctypePublicIdentifierDoubleQuoted
                                     : State::DoctypePublicIdentifierSingleQuoted;
                } else {
                    m_hasSystemId = true;
                    state = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted
                                     : State::DoctypeSystemIdentifierSingleQuoted;
                }
            } else if (c == '>') {
                ++m_pos;
                m_forceQuirks = true;
                emitDoctype();
                state = State::Data;
            } else if (c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else {
                m_forceQuirks = true;
                state = State::BogusDoctype;
            }
            break;
        }
        case State::DoctypePublicIdentifierDoubleQuoted:
        case State::DoctypePublicIdentifierSingleQuoted:
        case State::DoctypeSystemIdentifierDoubleQuoted:
        case State::DoctypeSystemIdentifierSingleQuoted: {
            const bool publicId = state == State::DoctypePublicIdentifierDoubleQuoted
                                  || state == State::DoctypePublicIdentifierSingleQuoted;
            const char quote = state == State::DoctypePublicIdentifierDoubleQuoted
                                       || state == State::DoctypeSystemIdentifierDoubleQuoted
                                   ? '"'
                                   : '\'';
            std::string &id = publicId ? m_publicId : m_systemId;
            const int c = peek();
            if (c == quote) {
                ++m_pos;
                state = publicId ? State::AfterDoctypePublicIdentifier : State::AfterDoctypeSystemIdentifier;
            } else if (c == 0) {
                id += Replacement;
                ++m_pos;
            } else if (c == '>') {
                ++m_pos;
                m_forceQuirks = true;
                emitDoctype();
                state = State::Data;
            } else if (c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else {
                id += char(c);
                advance();
            }
            break;
        }
        case State::AfterDoctypePublicIdentifier:
        case State::BetweenDoctypePublicAndSystemIdentifiers: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
                state = State::BetweenDoctypePublicAndSystemIdentifiers;
            } else if (c == '>') {
                ++m_pos;
                emitDoctype();
                state = State::Data;
            } else if (c == '"' || c == '\'') {
                ++m_pos;
                m_hasSystemId = true;
                state = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted
                                 : State::DoctypeSystemIdentifierSingleQuoted;
            } else if (c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else {
                m_forceQuirks = true;
                state = State::BogusDoctype;
            }
            break;
        }
        case State::AfterDoctypeSystemIdentifier: {
            const int c = peek();
            if (isWhitespace(c)) {
                advance();
            } else if (c == '>') {
                ++m_pos;
                emitDoctype();
                state = State::Data;
            } else if (c == Eof) {
                m_forceQuirks = true;
                emitDoctype();
                return finish();
            } else {
                state = State::BogusDoctype; // an error, but no quirks
            }
            break;
        }
        case State::BogusDoctype: {
            const void *gt = atEnd() ? nullptr : std::memchr(m_input + m_pos, '>', m_size - m_pos);
            if (!gt) {
                m_pos = m_size;
                emitDoctype();
                return finish();
            }
            m_pos = std::size_t(static_cast<const char *>(gt) - m_input) + 1;
            emitDoctype();
            state = State::Data;
            break;
        }
        case State::CdataSection: {
            const std::size_t start = m_pos;
            m_pos = skip<Blanks::NulAndCr, ']'>(CdataStops, m_input, m_pos, m_size);
            text(start, m_pos - start);
            if (atEnd())
                return finish();
            if (m_input[m_pos] == '\r') {
                currentCharAsText();
            } else {
                ++m_pos;
                state = State::CdataSectionBracket;
            }
            break;
        }
        case State::CdataSectionBracket:
            if (peek() == ']') {
                ++m_pos;
                state = State::CdataSectionEnd;
            } else {
                text(m_pos - 1, 1);
                state = State::CdataSection;
            }
            break;
        case State::CdataSectionEnd: {
            // The input just read is "]]".
            const int c = peek();
            if (c == ']') {
                text(m_pos - 2, 1);
                ++m_pos;
            } else if (c == '>') {
                ++m_pos;
                state = State::Data;
            } else {
                text(m_pos - 2, 2);
                state = State::CdataSection;
            }
            break;
        }
        }
    }
}
