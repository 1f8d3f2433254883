#include "responsecategory.h"

#include <iterator>

namespace {

struct CategoryEntry
{
    QByteArrayView code;
    int category;
};

// Searched top to bottom; the first exact match wins. "403" is deliberately
// absent: it falls to Other while its text still reads "Forbidden".
constexpr CategoryEntry ResponseCategories[] = {
    {"200", ResponseCategory::Ok},
    {"404", ResponseCategory::NotFound},
    {"405", ResponseCategory::Exclamation},
};

// Indexed by category.
constexpr const char *CategoryDescriptions[] = {
    "unchecked",
    "OK",
    "not found",
    "405",
    "other",
};

} // namespace

int responseCategory(QByteArrayView code)
{
    for (const CategoryEntry &entry : ResponseCategories) {
        if (entry.code == code)
            return entry.category;
    }
    return ResponseCategory::Other;
}

QString categoryDescription(int category)
{
    if (category < 0 || category >= int(std::size(CategoryDescriptions)))
        return QString();
    return QString::fromLatin1(CategoryDescriptions[category]);
}
