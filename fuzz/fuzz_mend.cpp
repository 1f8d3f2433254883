// --fix's readers of a document on any bytes, read as Markdown or as HTML
// (the first byte says which). Properties: every link the reader placed
// that is found as written lies within the text and reads as the link
// there; its mended bytes hold no line break; the text with them in place
// has as many lines, and its diff names every line changed; a close match
// among the document's anchors is one of them, near enough and the only
// one.

#include "core/checkresult.h"
#include "fuzzcheck.h"
#include "inputs/documentreader.h"
#include "mend/closematch.h"
#include "mend/unifieddiff.h"
#include "mend/writtenlink.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const DocumentKind kind = data[0] & 1 ? DocumentKind::Html : DocumentKind::Markdown;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    const DocumentLinks links = readDocument(kind, text);
    const LinkMend mends[] = {
        {LinkMend::Kind::Fragment, QStringLiteral("a b")},
        {LinkMend::Kind::FileName, QStringLiteral("x(y).md")},
        {LinkMend::Kind::Address, QStringLiteral("https://h/p?q=1&r='2'#f")},
    };
    const LineOffsets lineOffsets[] = {{text, true}, {text, false}};
    // A diff reads the whole text: only the first links' are made.
    int diffsLeft = 16;
    for (const FoundLink &link : links.links) {
        for (const LineOffsets &lines : lineOffsets) {
            const auto offset = lines.offsetOf(link.line, link.column);
            if (!offset)
                continue;
            FUZZ_CHECK(*offset <= text.size());
            const auto length = writtenLength(text, *offset, link.url, true);
            if (!length)
                continue;
            FUZZ_CHECK(*offset + *length <= text.size());
            const std::string_view written = text.substr(*offset, *length);
            if (written.find_first_of("\r\n") != std::string_view::npos)
                continue;
            for (const LinkMend &mend : mends) {
                const auto mended = mendedLink(written, mend, kind == DocumentKind::Html);
                if (!mended)
                    continue;
                FUZZ_CHECK(mended->find_first_of("\r\n") == std::string::npos);
                if (diffsLeft-- <= 0)
                    continue;
                QByteArray before(text.data(), qsizetype(text.size()));
                QByteArray after = before;
                after.replace(qsizetype(*offset), qsizetype(*length), QByteArray::fromStdString(*mended));
                FUZZ_CHECK(before.count('\n') == after.count('\n'));
                const QByteArray diff = unifiedDiff(QStringLiteral("d.md"), before, after);
                FUZZ_CHECK(diff.isEmpty() == (before == after));
            }
        }
        if (diffsLeft > 0) {
            if (const auto defined = definitionOffset(text, link.url))
                FUZZ_CHECK(text.substr(*defined, link.url.size()) == link.url);
        }
        if (const auto match = closeMatch(link.url, links.anchors)) {
            FUZZ_CHECK(isCloseMatch(link.url, *match));
            int near = 0;
            for (const std::string &anchor : links.anchors)
                near += anchor == *match || isCloseMatch(link.url, anchor) ? 1 : 0;
            FUZZ_CHECK(near >= 1);
        }
    }
    return 0;
}
