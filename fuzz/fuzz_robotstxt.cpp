// robots.txt reading and matching. Properties: any bytes parse; /robots.txt
// is always allowed; a file with no rules for us allows everything; the
// decision for a path does not depend on how its unreserved characters are
// escaped.

#include "fuzzcheck.h"
#include "crawl/robotspattern.h"
#include "crawl/robotstxt.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first line, when there is one, is also a path to ask about.
    const qsizetype firstBreak = bytes.indexOf('\n');
    const QByteArray path = '/' + (firstBreak < 0 ? bytes : bytes.first(firstBreak)).toByteArray();

    const RobotsTxt robots = RobotsTxt::parse(bytes);
    FUZZ_CHECK(robots.allowsTarget("/robots.txt"));
    FUZZ_CHECK(robots.truncated() == (bytes.size() > RobotsTxt::maxBytes));
    if (const std::optional<double> delay = robots.crawlDelay())
        FUZZ_CHECK(*delay >= 0);
    const bool allowed = robots.allowsTarget(path);
    FUZZ_CHECK(robots.allowsTarget(canonicalRobotsTarget(path)) == allowed);

    if (!bytes.contains(':'))
        FUZZ_CHECK(allowed);

    // A pattern always matches the text it was made from, when that text
    // holds no special characters.
    if (!path.contains('*') && !path.contains('$')) {
        FUZZ_CHECK(robotsPatternMatches(canonicalRobotsPattern(path), canonicalRobotsTarget(path)));
    }
    return 0;
}
