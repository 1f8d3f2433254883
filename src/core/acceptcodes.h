#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Which HTTP status codes count as fine: a list of codes and inclusive
// ranges, as in "200..299,403".
class AcceptCodes
{
public:
    // Reads the list; on bad text returns nothing and sets *error to a
    // message for the command line. Codes are 100 to 999.
    static std::optional<AcceptCodes> parse(QStringView text, QString *error);

    // Whether `status` is one of the codes or within one of the ranges.
    bool accepts(int status) const;

private:
    struct Range
    {
        int first;
        int last;
    };
    QList<Range> m_ranges;
};
