#include "pagelinks.h"

#include "anchorlinkscanner.h"
#include "filebytes.h"

#include <QFile>

#include <cstring>

namespace {

// Large enough that reading costs little per byte, small enough to stay in
// the processor's cache.
constexpr qsizetype ReadPiece = 1024 * 1024;

} // namespace

CompactByteList loadPageLinks(const QString &path)
{
    QFile file;
    openForReading(file, path);

    // Links cannot hold more bytes than the page: room for all of them is
    // reserved at once (what stays unused is never touched, so costs no
    // memory) and given back at the end.
    CompactByteList links;
    links.reserve(qsizetype(file.size() / 64), qsizetype(file.size()));
    AnchorLinkScanner scanner(links, AnchorLinkScanner::Breaks::AsPageText);
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    qsizetype kept = 0; // bytes the scanner gave back, at the start of the piece
    for (;;) {
        const qint64 got = file.read(piece.data() + kept, piece.size() - kept);
        if (got < 0)
            failedToLoadStream();
        const qsizetype filled = kept + qsizetype(got);
        const bool final = got == 0;
        const qsizetype used = scanner.scan(piece.constData(), filled, final);
        if (final)
            break;
        kept = filled - used;
        std::memmove(piece.data(), piece.constData() + used, size_t(kept));
    }
    links.squeeze();
    return links;
}
