#pragma once

#include <QByteArrayView>

#include <vector>

// Whether needle occurs in haystack, in time linear in both (Knuth-Morris-
// Pratt). A property check must not be the slow part: Qt's search compares a
// long, repetitive needle (a megabyte of one letter) against nearly every
// position, which takes minutes and reads as a timeout of the code under test.
inline bool containsPiece(QByteArrayView haystack, QByteArrayView needle)
{
    if (needle.isEmpty())
        return true;
    // border[i]: the length of the longest proper prefix of needle[0..i]
    // that is also its suffix.
    std::vector<qsizetype> border(size_t(needle.size()), 0);
    for (qsizetype i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[size_t(k - 1)];
        if (needle[i] == needle[k])
            ++k;
        border[size_t(i)] = k;
    }
    for (qsizetype i = 0, k = 0; i < haystack.size(); ++i) {
        while (k > 0 && haystack[i] != needle[k])
            k = border[size_t(k - 1)];
        if (haystack[i] == needle[k] && ++k == needle.size())
            return true;
    }
    return false;
}
