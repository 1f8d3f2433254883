#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Which HTTP status codes count as fine: a list of codes and inclusive
// ranges, as in "200..299,403" (or "200..=299,403").
class AcceptCodes
{
public:
    // Reads the list; on bad text returns nothing and sets *error to a
    // message for the command line. Codes are 100 to 999.
    static std::optional<AcceptCodes> parse(QStringView text, QString *error);

    // Whether `status` is one of the codes or within one of the ranges.
    bool accepts(int status) const;

    // 200..299: the answers that count as fine without --accept, and the
    // only ones whose body is a page of the site's to read for links or
    // names, whatever --accept says (a 403 page's body is the server's).
    static const AcceptCodes &successful();

    // The one rule of a fine answer, for every path that judges one: it
    // came (answered), nothing went wrong on the way (no error), and these
    // codes accept its status.
    bool isFine(bool answered, bool failed, int status) const { return answered && !failed && accepts(status); }

private:
    struct Range
    {
        int first;
        int last;
    };
    QList<Range> m_ranges;
};
