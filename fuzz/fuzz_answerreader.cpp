// The component's reading of an answer, fed in chunks of any size as a socket
// would deliver them. Properties: header and body together are exactly the
// bytes received; the header ends with its empty line; Location and
// Set-Cookie values are pieces of the header.

#include "answerreader.h"
#include "containspiece.h"
#include "fuzzcheck.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the chunk sizes.
    const unsigned seed = data[0];
    const QByteArrayView answer(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    AnswerReader reader;
    QByteArray header;
    QByteArray body;
    qsizetype at = 0;
    unsigned step = seed | 1;
    while (at < answer.size()) {
        const qsizetype chunk = std::min<qsizetype>(1 + (step % 37), answer.size() - at);
        step = step * 1103515245u + 12345u;
        const AnswerReader::Step got = reader.feed(answer.sliced(at, chunk));
        header += got.header;
        body += got.body.toByteArray();
        at += chunk;
    }
    if (!reader.headerEnded())
        header += reader.finishHeader();
    else
        FUZZ_CHECK(header.endsWith('\n'));

    FUZZ_CHECK(header + body == answer.toByteArray());
    if (reader.location())
        FUZZ_CHECK(containsPiece(header, *reader.location()));
    if (reader.setCookie())
        FUZZ_CHECK(containsPiece(header, *reader.setCookie()));
    return 0;
}
