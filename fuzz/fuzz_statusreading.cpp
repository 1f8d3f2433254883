// Reading the response code of a header text and classifying it. Properties:
// the code is "ERR", "???" or characters 10 to 12 of the text; the category
// is always one of the four a check can give; the text is the table's or the
// code itself.

#include "containspiece.h"
#include "fuzzcheck.h"
#include "headerline.h"
#include "responsecategory.h"
#include "responsecode.h"
#include "responsetext.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView header(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray code = readResponseCode(header);
    FUZZ_CHECK(code.size() <= 3);
    if (code != "ERR" && code != "???")
        FUZZ_CHECK(code == header.toByteArray().mid(9, 3));

    const int category = responseCategory(code);
    FUZZ_CHECK(category >= ResponseCategory::Ok && category <= ResponseCategory::Other);
    const QByteArray text = responseText(code);
    FUZZ_CHECK(text == code || text == "OK" || text == "Not Found" || text == "Forbidden"
               || text == "Error");

    // The component's reading of the same bytes as a status line.
    (void)statusCodeOf(header);
    if (const auto value = headerValue(header, "LOCATION:"))
        FUZZ_CHECK(containsPiece(header, *value));
    return 0;
}
