// The HTML tokenizer and link reader over any bytes, in every content model
// a page can start in. Properties beyond not crashing: every token points
// inside the input, names are lowercase, a value said to be as written is
// the input at its offsets, text pieces taken from the input are the input
// at their offsets, every link has a line and column, and a link is marked
// ignored only where the page holds a directive or the attribute.

#include "fuzzcheck.h"
#include "html/htmllinks.h"
#include "html/htmltokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool hasAsciiUpper(std::string_view text)
{
    for (char c : text)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

class CheckingEmitter : public HtmlEmitter
{
public:
    explicit CheckingEmitter(std::string_view input) : m_input(input) {}

    bool wantsText() const override { return true; }
    void characters(std::string_view piece, std::size_t offset) override
    {
        FUZZ_CHECK(!piece.empty());
        FUZZ_CHECK(offset < m_input.size());
        FUZZ_CHECK(offset >= m_lastOffset);
        m_lastOffset = offset;
        // A piece is either the input itself or a short decoded one.
        if (piece.data() >= m_input.data() && piece.data() < m_input.data() + m_input.size())
            FUZZ_CHECK(piece.data() == m_input.data() + offset);
        else
            FUZZ_CHECK(piece.size() <= 8);
    }
    void startTag(const HtmlTag &tag) override { checkTag(tag); }
    void endTag(const HtmlTag &tag) override { checkTag(tag); }
    void comment(std::string_view, std::size_t offset) override
    {
        FUZZ_CHECK(offset < m_input.size() && m_input[offset] == '<');
    }

private:
    void checkTag(const HtmlTag &tag)
    {
        FUZZ_CHECK(!tag.name.empty() && !hasAsciiUpper(tag.name));
        FUZZ_CHECK(tag.offset < tag.end && tag.end <= m_input.size());
        FUZZ_CHECK(m_input[tag.offset] == '<' && m_input[tag.end - 1] == '>');
        FUZZ_CHECK(tag.offset >= m_lastOffset);
        m_lastOffset = tag.offset;
        for (std::size_t i = 0; i < tag.attributes.size(); ++i) {
            const HtmlAttribute &a = tag.attributes[i];
            FUZZ_CHECK(!a.name.empty() && !hasAsciiUpper(a.name));
            FUZZ_CHECK(tag.offset < a.valueOffset && a.valueOffset <= a.valueEnd && a.valueEnd < tag.end);
            if (a.valueAsWritten)
                FUZZ_CHECK(a.value == m_input.substr(a.valueOffset, a.valueEnd - a.valueOffset));
            for (std::size_t j = 0; j < i; ++j)
                FUZZ_CHECK(tag.attributes[j].name != a.name);
        }
    }

    std::string_view m_input;
    std::size_t m_lastOffset = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size copy, so a read past the end is caught.
    const std::vector<char> bytes(data, data + size);
    const std::string_view input(bytes.data(), bytes.size());

    for (HtmlContent initial : {HtmlContent::Data, HtmlContent::Rcdata, HtmlContent::Rawtext,
                                HtmlContent::ScriptData, HtmlContent::Plaintext, HtmlContent::CdataSection}) {
        CheckingEmitter emitter(input);
        HtmlTokenizer tokenizer(emitter);
        tokenizer.run(input, initial, "script");
    }

    const DocumentLinks found = readHtmlLinks(input);
    // Attribute names are read in any case.
    std::string lower(input);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const bool mayIgnore = input.find("korvel-check-") != std::string_view::npos
                           || lower.find("data-korvel-ignore") != std::string::npos;
    for (const FoundLink &link : found.links) {
        FUZZ_CHECK(mayIgnore || link.ignoredBy == IgnoredBy::None);
        FUZZ_CHECK(!link.url.empty());
        FUZZ_CHECK(link.line >= 1 && link.column >= 1);
        FUZZ_CHECK(std::size_t(link.line) <= size + 1 && std::size_t(link.column) <= size + 1);
    }
    return 0;
}
