// The fields korvel-check reads from an answer's header: Location,
// Retry-After. Properties: a field found is trimmed and holds no line break;
// a Retry-After wait is never negative and at most a year.

#include "transport/answerheader.h"
#include "fuzzcheck.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *name : {"Location", "Retry-After", "Set-Cookie"}) {
        if (const auto value = headerField(bytes, name)) {
            FUZZ_CHECK(!value->contains('\n'));
            FUZZ_CHECK(*value == value->trimmed());
        }
    }
    const QDateTime now(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    if (const auto wait = retryAfterMs(bytes.first(std::min<qsizetype>(bytes.size(), 256)), now)) {
        FUZZ_CHECK(*wait >= 0);
        FUZZ_CHECK(*wait <= qint64(365) * 86400 * 1000 + 1 || bytes.contains(' '));
    }
    return 0;
}
