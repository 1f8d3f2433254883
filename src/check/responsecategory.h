#pragma once

#include <QByteArrayView>
#include <QString>

// A row's response category, which is also the index of its image.
namespace ResponseCategory {
constexpr int Unchecked = 0; // blank: the row was never checked
constexpr int Ok = 1;        // smiling face: "200"
constexpr int NotFound = 2;  // red disc with a cross: "404"
constexpr int Exclamation = 3; // exclamation mark: "405" (not "403")
constexpr int Other = 4;     // question mark: anything else, failed readings included
} // namespace ResponseCategory

// The category of a response code: an exact, case-sensitive table match,
// else ResponseCategory::Other. Never gives Unchecked.
int responseCategory(QByteArrayView code);

// The category as text for assistive technology ("unchecked", "OK",
// "not found", "405", "other"); an empty string outside 0 to 4.
QString categoryDescription(int category);
