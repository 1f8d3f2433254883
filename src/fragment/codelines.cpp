#include "fragment/codelines.h"

#include <algorithm>

void LineCounter::add(std::string_view bytes)
{
    if (bytes.empty())
        return;
    m_breaks += std::uint64_t(std::count(bytes.begin(), bytes.end(), '\n'));
    m_openLine = bytes.back() != '\n';
}

bool looksBinary(std::string_view start)
{
    return start.substr(0, BinaryCheckBytes).find('\0') != std::string_view::npos;
}

namespace {

// "L" and at least one digit at the start of text; what follows them.
bool takeLine(std::string_view &text)
{
    if (text.size() < 2 || text[0] != 'L')
        return false;
    std::size_t end = 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == 1)
        return false;
    text.remove_prefix(end);
    return true;
}

} // namespace

bool hasLinesForm(std::string_view name)
{
    if (!takeLine(name))
        return false;
    if (name.empty())
        return true;
    if (name[0] != '-')
        return false;
    name.remove_prefix(1);
    return takeLine(name) && name.empty();
}
