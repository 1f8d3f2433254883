#pragma once

// What a byte is to URLs, in ASCII alone: a byte over 127 is never a letter
// or a digit here, whatever the locale. Plain C++, for the readers of
// documents and the Qt code of URLs alike.

// Letters, digits and "-._~" (RFC 3986 section 2.3): what no step of
// resolving or normalising a URL changes, and what a percent-escape that
// stands for one of them is decoded to.
inline bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// The value of a hexadecimal digit of either case, as in a percent-escape
// or a numeric character reference; -1 for any other byte.
inline int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
