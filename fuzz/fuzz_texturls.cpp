// The plain-text URL finder on any bytes. Properties: every URL found is a
// piece of the text at the line and column reported, starts with its scheme
// and "://" and holds no blank; URLs come in the text's order and do not
// overlap.

#include "fuzzcheck.h"
#include "document/texturls.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Line and column of every byte offset, counted the plainest way.
std::vector<std::pair<int, int>> positions(std::string_view text)
{
    std::vector<std::pair<int, int>> at;
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        at.emplace_back(line, column);
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && i > 0 && text[i - 1] == '\r')
            continue;
        if (c == '\n' || c == '\r') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return at;
}

bool startsWithScheme(std::string_view url)
{
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos)
        return false;
    std::string lower;
    for (char c : url.substr(0, colon))
        lower += c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    return lower == "http" || lower == "https" || lower == "ftp" || lower == "file";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<FoundLink> found = findTextUrls(text);
    const std::vector<std::pair<int, int>> at = positions(text);
    std::size_t from = 0;
    for (const FoundLink &link : found) {
        FUZZ_CHECK(startsWithScheme(link.url));
        for (char c : link.url)
            FUZZ_CHECK(static_cast<unsigned char>(c) > ' ');
        std::size_t offset = text.find(link.url, from);
        while (offset != std::string_view::npos && at[offset] != std::make_pair(link.line, link.column))
            offset = text.find(link.url, offset + 1);
        FUZZ_CHECK(offset != std::string_view::npos);
        from = offset + link.url.size();
    }
    return 0;
}
