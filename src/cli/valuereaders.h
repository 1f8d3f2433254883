#pragma once

#include "core/acceptcodes.h"
#include "report/reportwriter.h"
#include "results/shard.h"
#include "run/runoptions.h"
#include "transport/basicauth.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One value given to an option, on the command line or as a configuration
// file's key, and the words that refuse it.
struct GivenValue
{
    QLatin1StringView option; // the option's long name, without "--"
    QString text;

    // "invalid value 'TEXT' for --OPTION: EXPECTED"
    QString refuse(const QString &expected) const;
    // "invalid value for --OPTION: EXPECTED", for a value that may hold a
    // secret (a token, a password), which no message repeats.
    QString refuseUnshown(const QString &expected) const;
};

// The readers of the options' values. Each checks the value and, when it is
// good, stores it in `into` (a list gains it); it returns why the value is
// refused, empty when it is not, and leaves `into` as it was then.

// A whole number from lowest to highest.
QString readCount(const GivenValue &given, int lowest, int highest, int &into);
// Seconds with an optional fraction ("20", "0.5"), at most a day, as whole
// milliseconds; 0 only where zeroAllowed.
QString readSeconds(const GivenValue &given, bool zeroAllowed, int &intoMs);
// Requests a second, fractions allowed, more than 0.
QString readRequestRate(const GivenValue &given, double &into);
// A text that goes into a request line as it is: non-empty, on one line.
QString readOneLineText(const GivenValue &given, QByteArray &into);
// "Name: value" on one line, the name an RFC 9110 token.
QString readHeader(const GivenValue &given, QByteArrayList &into);
// "USER:PASSWORD" or "REGEX USER:PASSWORD".
QString readLogin(const GivenValue &given, QList<BasicAuthRule> &into);
// A proxy's URL, without blanks or line breaks.
QString readProxy(const GivenValue &given, QByteArray &into);
// The hosts never proxied, as curl reads them: on one line.
QString readHostList(const GivenValue &given, QByteArray &into);
// A file's name, a folder's, a sitemap's URL or file: anything not empty.
QString readFileName(const GivenValue &given, QString &into);
QString readFolder(const GivenValue &given, QString &into);
// A git revision (a branch, a tag, a commit): anything not empty, on one line.
QString readRevision(const GivenValue &given, QString &into);
QString readSitemap(const GivenValue &given, QStringList &into);
// One of the names of formatNames() or methodNames().
QString readFormat(const GivenValue &given, ReportFormat &into);
QString readMethods(const GivenValue &given, RunOptions::Methods &into);
// One of redirectNames(): what a permanent redirect makes of a link.
QString readRedirects(const GivenValue &given, RedirectPolicy &into);
// One of failOnNames(): what fails a run beside broken links (blocked ones).
QString readFailOn(const GivenValue &given, bool &blocked);
// A Perl-compatible regular expression.
QString readPattern(const GivenValue &given, QStringList &into);
// An --exclude-path glob: any text but an empty one.
QString readPathGlob(const GivenValue &given, QStringList &into);
// The status codes that count as fine: "200..299,403".
QString readAcceptCodes(const GivenValue &given, std::optional<AcceptCodes> &into);
// A status code, from 100 to 599 (one a host answers with when it keeps
// robots out).
QString readStatusCode(const GivenValue &given, QList<int> &into);
// How old a cached verdict may be: "90s", "10m", "2h", "1d".
QString readCacheAge(const GivenValue &given, std::optional<qint64> &intoSeconds);
// "K/N", a share of the hosts.
QString readShard(const GivenValue &given, std::optional<Shard> &into);
// "REGEX REPLACEMENT", a rewrite of the URLs it matches.
QString readRemap(const GivenValue &given, QStringList &into);
// A crawl's scope: an absolute URL with a host.
QString readScope(const GivenValue &given, QStringList &into);

// The names readFormat() and readMethods() take, in the order their
// refusals list them.
QStringList formatNames();
QStringList methodNames();
QStringList redirectNames();
QStringList failOnNames();

// "a, b or c" (the conjunction "or"), "a, b and c".
QString listOfWords(const QStringList &words, QLatin1StringView conjunction);

// A flag's value: set to `to`. Never refused.
QString setFlag(bool &flag, bool to);
