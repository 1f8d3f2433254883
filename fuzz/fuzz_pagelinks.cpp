// A page file's raw bytes scanned in pieces, as a file is read, against the
// scan of its whole page text. The first byte sets the piece size. Properties:
// both give the same links, and no more than six bytes are ever handed back.

#include "anchorlinkscanner.h"
#include "anchorscanner.h"
#include "compactbytelist.h"
#include "fuzzcheck.h"
#include "pagetext.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype step = 1 + data[0] % 32;
    const QByteArray page(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    CompactByteList links;
    AnchorLinkScanner scanner(links, AnchorLinkScanner::Breaks::AsPageText);
    QByteArray piece;
    for (qsizetype pos = 0;;) {
        piece += page.mid(pos, step);
        pos += step;
        const bool final = pos >= page.size();
        // An exact-size copy, so a read past the piece is caught.
        const QByteArray exact(piece.constData(), piece.size());
        const qsizetype used = scanner.scan(exact.constData(), exact.size(), final);
        FUZZ_CHECK(used <= exact.size());
        if (final) {
            FUZZ_CHECK(used == exact.size());
            break;
        }
        FUZZ_CHECK(exact.size() - used <= 6);
        piece.remove(0, used);
    }
    FUZZ_CHECK(links.toList() == ScanAnchorLinks(pageTextFromBytes(page)));
    return 0;
}
