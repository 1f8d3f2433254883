// The line rules of a URL file. Properties: no line is longer than 4,096
// bytes or holds CR, LF or NUL; the lines are the text's lines in order; the
// text never holds a NUL and every break in it is CR LF.

#include "fuzzcheck.h"
#include "linebuffer.h"

#include <QByteArray>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A small capacity, so the refusal is exercised too.
    LineBuffer buffer(4 * 4096);
    try {
        buffer.load(bytes);
    } catch (const std::runtime_error &) {
        FUZZ_CHECK(buffer.lineCount() == 0);
        return 0;
    }
    const QByteArray text = buffer.text();
    FUZZ_CHECK(!text.contains('\0'));
    FUZZ_CHECK(text.count('\r') == text.count("\r\n") && text.count('\n') == text.count("\r\n"));

    QByteArrayList fromText = text.split('\n');
    if (!fromText.isEmpty() && fromText.constLast().isEmpty())
        fromText.removeLast();
    FUZZ_CHECK(fromText.size() == buffer.lineCount());
    for (qsizetype i = 0; i < buffer.lineCount(); ++i) {
        const QByteArray line = buffer.line(i);
        FUZZ_CHECK(line.size() <= LineBuffer::MaxLineLength);
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        QByteArray whole = fromText[i];
        whole.chop(whole.endsWith('\r') ? 1 : 0);
        FUZZ_CHECK(line == whole.left(LineBuffer::MaxLineLength));
    }
    return 0;
}
