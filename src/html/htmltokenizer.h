#pragma once

#include "html/foreigncontent.h"
#include "html/htmlemitter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The content model the tokenizer starts in (and switches to after the
// elements whose content holds no tags).
enum class HtmlContent
{
    Data,
    Rcdata,    // title, textarea: text and character references, no tags
    Rawtext,   // style, xmp, iframe, noembed, noframes
    ScriptData,
    Plaintext,
    CdataSection, // only reachable inside svg or math
};

// An HTML tokenizer following the WHATWG tokenization rules, over a whole
// document held in memory as bytes (UTF-8 or any ASCII-compatible encoding:
// bytes above 0x7F pass through untouched). It reports tokens to an emitter
// and builds no tree. Memory stays within a small multiple of the largest
// token; time is linear in the input; any bytes are safe.
class HtmlTokenizer
{
public:
    explicit HtmlTokenizer(HtmlEmitter &emitter);

    // When on (the default), a start tag switches the content model as a
    // browser's tree builder would: script, style, title, textarea and the
    // rest of the raw-text elements hold no tags, plaintext ends all tags,
    // inside svg or math (but not in their HTML, as in foreignObject) they
    // are markup, and a CDATA section is text (see ForeignContent). Off, the content model
    // changes only as the test vectors of the tokenizer alone expect.
    void setFollowsElements(bool follows) { m_followsElements = follows; }

    // Tokenizes the whole input. lastStartTag names the element whose end
    // tag ends the initial raw content (as if its start tag had been read).
    void run(std::string_view input, HtmlContent initial = HtmlContent::Data,
             std::string_view lastStartTag = {});

private:
    enum class State : std::uint8_t;
    struct AttributeSpan
    {
        std::size_t nameBegin, nameEnd, valueBegin, valueEnd; // in m_arena
        std::size_t valueOffset, valueInputEnd;
        bool valueAsWritten;
    };

    int peek() const;
    void advance();
    bool atEnd() const { return m_pos >= m_size; }
    bool lookaheadIs(std::string_view word, bool caseInsensitive) const;

    void text(std::size_t offset, std::size_t length);
    void decodedText(std::string_view piece, std::size_t offset);
    void currentCharAsText();
    void flushText();

    void referenceInText();
    void referenceInAttribute();
    void finish() { flushText(); }

    void beginTag(bool endTag, std::size_t offset);
    void beginAttribute();
    void endAttributeName();
    void beginValue();
    void endValue();
    State emitTag();
    State contentAfterStartTag(HtmlNamespace ns);
    void beginComment(std::size_t offset);
    void emitComment();
    void beginDoctype();
    void emitDoctype();
    bool appropriateEndTag() const { return m_tagName == m_lastStartTag; }

    HtmlEmitter &m_emitter;
    bool m_followsElements = true;
    bool m_wantsText = false;

    const char *m_input = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;

    // Text waiting to be reported: one run of the input, not yet passed on.
    std::size_t m_textBegin = 0;
    std::size_t m_textEnd = 0;

    std::string m_tagName;
    bool m_endTag = false;
    bool m_selfClosing = false;
    std::size_t m_tagOffset = 0;
    std::string m_arena; // attribute names and values of the current tag
    std::vector<AttributeSpan> m_attributeSpans;
    std::vector<HtmlAttribute> m_attributes;
    std::unordered_set<std::string_view> m_seenNames; // only for tags with many attributes
    std::string m_lastStartTag;
    std::string m_temporary;
    std::size_t m_lessThanOffset = 0;
    ForeignContent m_foreign; // what is open inside svg and math

    std::string m_comment;
    std::size_t m_commentOffset = 0;

    std::string m_doctypeName, m_publicId, m_systemId;
    bool m_hasName = false, m_hasPublicId = false, m_hasSystemId = false, m_forceQuirks = false;
};
