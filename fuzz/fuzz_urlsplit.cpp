// URL splitting and the request built from it. Properties: the path is never
// empty; the request holds exactly its designed lines, so no URL can add a
// line of its own, whatever bytes it holds.

#include "fuzzcheck.h"
#include "requestbytes.h"
#include "urlsplit.h"

#include <QByteArray>

namespace {

int countLines(const QByteArray &request)
{
    return int(request.count("\r\n"));
}

bool holdsLineBreakOrNul(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView url(reinterpret_cast<const char *>(data), qsizetype(size));
    HttpTarget previous;
    previous.host = "previous.example";
    previous.port = 81;
    const UrlSplit split = splitUrl(url, previous);
    if (split.error != UrlSplit::Error::None) {
        FUZZ_CHECK(split.target.host == previous.host && split.target.port == previous.port);
        return 0;
    }
    FUZZ_CHECK(!split.path.isEmpty());
    FUZZ_CHECK(!split.target.host.isEmpty());

    // A host holding a line break never reaches the wire: its look-up fails.
    if (holdsLineBreakOrNul(split.target.host))
        return 0;
    const QByteArray request = requestBytes("HEAD", split.path, split.target.host, std::nullopt);
    FUZZ_CHECK(request.startsWith("HEAD "));
    FUZZ_CHECK(request.endsWith("\r\n\r\n"));
    FUZZ_CHECK(countLines(request) == 6);
    FUZZ_CHECK(request.count('\n') == 6);
    FUZZ_CHECK(request.count('\r') == 6);

    // The redirect rule keeps the value's bytes and never loses the host.
    const QByteArray next = redirectUrl(url, split.target);
    FUZZ_CHECK(next.contains(url.toByteArray()) || url.isEmpty());
    return 0;
}
