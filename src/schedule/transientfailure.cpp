#include "schedule/transientfailure.h"

#include "schedule/urlcheck.h"

#include <QStringView>

#include <array>

bool isTransientFailure(const CheckOutcome &outcome)
{
    if (outcome.refused)
        return false;
    if (outcome.answered)
        return outcome.status == 429 || (outcome.status >= 500 && outcome.status <= 599);
    // The kinds CurlRequest::failure() names for what a server or the way to
    // it may do differently next time.
    static constexpr std::array<QStringView, 6> passing = {
        u"timeout",         u"connection refused", u"could not connect",
        u"connection reset", u"connection broken", u"closed without answering",
    };
    for (const QStringView kind : passing) {
        if (outcome.failure == kind)
            return true;
    }
    return false;
}
