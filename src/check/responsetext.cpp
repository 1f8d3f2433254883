#include "responsetext.h"

namespace {

struct TextEntry
{
    QByteArrayView code;
    QByteArrayView text;
};

// Searched top to bottom; the first exact match wins.
constexpr TextEntry ResponseTexts[] = {
    {"200", "OK"},
    {"404", "Not Found"},
    {"403", "Forbidden"},
    {"ERR", "Error"},
};

} // namespace

QByteArray responseText(QByteArrayView code)
{
    for (const TextEntry &entry : ResponseTexts) {
        if (entry.code == code)
            return entry.text.toByteArray();
    }
    return code.toByteArray();
}
