#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// What a result is warned of beside its verdict: things worth fixing that
// do not make a link broken, so that a filter on a verdict keeps its
// meaning. A set of a few kinds, a byte wide; a new kind is one more value
// of Kind and its name in resultwarnings.cpp.
class ResultWarnings
{
public:
    enum class Kind : unsigned char {
        PermanentRedirect, // every redirect followed was 301 or 308: the link should name its final address
        Flaky,             // failing now, in fewer runs in a row than --fail-after makes broken
    };

    ResultWarnings() = default;
    ResultWarnings(std::initializer_list<Kind> kinds)
    {
        for (const Kind kind : kinds)
            add(kind);
    }

    void add(Kind kind) { m_bits |= bitOf(kind); }
    bool has(Kind kind) const { return (m_bits & bitOf(kind)) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    bool operator==(const ResultWarnings &) const = default;

    // Each kind's name ("permanent redirect"), in the order of Kind: what
    // every report writes.
    QStringList names() const;
    static QString nameOf(Kind kind);

private:
    static unsigned char bitOf(Kind kind) { return static_cast<unsigned char>(1u << static_cast<unsigned>(kind)); }

    unsigned char m_bits = 0;
};
