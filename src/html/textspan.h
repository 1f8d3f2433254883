#pragma once

#include <cstddef>
#include <string_view>

// A piece of a text: where it starts and how long it is.
struct TextSpan
{
    std::size_t offset = 0;
    std::size_t length = 0;

    std::string_view in(std::string_view text) const { return text.substr(offset, length); }
    bool operator==(const TextSpan &) const = default;
};
