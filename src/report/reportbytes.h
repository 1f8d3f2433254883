#pragma once

#include <QByteArray>
#include <QStringView>

#include <charconv>

// How the streamed reports (text, csv) write their fields as bytes, fast:
// a large site's report has millions of them.

// Appends text as UTF-8. Report fields are nearly always ASCII, which is
// copied unit by unit; the rest of a field from its first other character is
// left to Qt's encoder, so the bytes are those of QString::toUtf8().
void appendUtf8(QByteArray &out, QStringView text);

// Appends count blanks (none for a count below 1).
inline void appendPadding(QByteArray &out, qsizetype count)
{
    if (count > 0)
        out.append(count, ' ');
}

// Appends a decimal number, right-aligned in width characters.
template<typename Number>
void appendNumber(QByteArray &out, Number value, qsizetype width = 0)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    Q_UNUSED(error);
    appendPadding(out, width - (end - digits));
    out.append(digits, end - digits);
}
