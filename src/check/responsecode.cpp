#include "responsecode.h"

namespace {

// "HTTP/1.0 " takes nine characters, so the status code starts at the tenth.
constexpr qsizetype CodeStart = 9;
constexpr qsizetype CodeLength = 3;

} // namespace

QByteArray readResponseCode(QByteArrayView headerText)
{
    // The first line ends at the first break; the buffer's breaks are CR LF,
    // but a lone CR or LF ends it just as well.
    if (headerText.isEmpty() || headerText.front() == '\r' || headerText.front() == '\n')
        return QByteArrayLiteral("ERR");
    if (headerText.front() == '<')
        return QByteArrayLiteral("???");

    // The positions count in the whole text, so a short first line lends its
    // break and the next line's start to the code. Reading stops at the end.
    if (headerText.size() <= CodeStart)
        return QByteArray();
    return headerText.sliced(CodeStart, qMin(CodeLength, headerText.size() - CodeStart)).toByteArray();
}
