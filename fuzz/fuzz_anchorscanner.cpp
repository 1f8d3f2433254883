// The anchor scanner against the plainest reading of its state machine, one
// character at a time. Properties: both give the same links, and every link is
// a piece of the page.

#include "anchorscanner.h"
#include "containspiece.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QList>

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool patternAt(QByteArrayView page, qsizetype p)
{
    static const char pattern[] = "<A HREF";
    for (int k = 0; k < 7; ++k) {
        if (p + k >= page.size())
            return false;
        const char c = page[p + k];
        if (k == 0 || k == 2 ? c != pattern[k] : upper(c) != pattern[k])
            return false;
    }
    return true;
}

QList<QByteArray> referenceScan(QByteArrayView page)
{
    QList<QByteArray> links;
    bool anchor = false;
    bool quote = false;
    QByteArray current;
    for (qsizetype p = 0; p < page.size(); ++p) {
        const char c = page[p];
        if (quote) {
            if (c == '"') {
                links.append(current);
                current.clear();
                anchor = quote = false;
            } else {
                current.append(c);
            }
        } else if (anchor) {
            if (c == '"')
                quote = true;
        } else if (patternAt(page, p)) {
            anchor = true;
        }
    }
    return links;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size copy, so a read past the end is caught.
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> links = ScanAnchorLinks(page);
    FUZZ_CHECK(links == referenceScan(page));
    for (const QByteArray &link : links)
        FUZZ_CHECK(containsPiece(page, link));
    return 0;
}
