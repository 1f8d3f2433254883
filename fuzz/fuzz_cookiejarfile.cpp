// The reading of a cookie file. Properties: every line kept holds a tab and
// no CR, LF or NUL, is at most MaxCookieLineBytes long, and is no comment
// unless it carries the HttpOnly prefix; what is written reads back the same.

#include "transport/cookiejarfile.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArrayList lines = cookieFileLines(bytes);
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(line.contains('\t'));
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        FUZZ_CHECK(line.size() <= MaxCookieLineBytes);
        FUZZ_CHECK(!line.startsWith('#') || line.startsWith("#HttpOnly_"));
    }
    FUZZ_CHECK(cookieFileLines(cookieFileText(lines)) == lines);
    return 0;
}
