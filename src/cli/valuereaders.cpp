#include "cli/valuereaders.h"

#include "core/messagetext.h"
#include "crawl/crawlscope.h"
#include "results/cacheduration.h"
#include "url/urlremaps.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A value an option takes by its name (--format json).
template<typename T>
struct NamedValue
{
    const char *name;
    T value;
};

constexpr NamedValue<RunOptions::Methods> Methods[] = {
    {"head", RunOptions::Methods::Head},
    {"get", RunOptions::Methods::Get},
    {"head,get", RunOptions::Methods::HeadThenGet},
};

constexpr NamedValue<RedirectPolicy> RedirectPolicies[] = {
    {"ok", RedirectPolicy::Ok},
    {"warn", RedirectPolicy::Warn},
    {"fail", RedirectPolicy::Fail},
};

// What --fail-on may name beside broken links, which always fail a run.
enum class FailKind { Blocked };
constexpr NamedValue<FailKind> FailKinds[] = {
    {"blocked", FailKind::Blocked},
};

template<typename T, std::size_t N>
QStringList namesOf(const NamedValue<T> (&choices)[N])
{
    QStringList names;
    for (const NamedValue<T> &choice : choices)
        names.append(QLatin1StringView(choice.name));
    return names;
}

template<typename T, std::size_t N>
QString readChoice(const GivenValue &given, const NamedValue<T> (&choices)[N], T &into)
{
    for (const NamedValue<T> &choice : choices) {
        if (given.text == QLatin1StringView(choice.name)) {
            into = choice.value;
            return QString();
        }
    }
    return given.refuse(listOfWords(namesOf(choices), QLatin1StringView("or")));
}

bool isOneLine(const QString &text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

// A header's name is an RFC 9110 token.
bool isHeaderName(QStringView name)
{
    static const QString Marks = QStringLiteral("!#$%&'*+-.^_`|~");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !Marks.contains(c))
            return false;
    }
    return true;
}

} // namespace

QString GivenValue::refuse(const QString &expected) const
{
    return QStringLiteral("invalid value %1 for --%2: %3").arg(quotedForMessage(text), option, expected);
}

QString GivenValue::refuseUnshown(const QString &expected) const
{
    return QStringLiteral("invalid value for --%1: %2").arg(option, expected);
}

QString readCount(const GivenValue &given, int lowest, int highest, int &into)
{
    bool ok = false;
    const int value = given.text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return given.refuse(QStringLiteral("a whole number from %1 to %2").arg(lowest).arg(highest));
    into = value;
    return QString();
}

QString readSeconds(const GivenValue &given, bool zeroAllowed, int &intoMs)
{
    const QString expected = zeroAllowed ? QStringLiteral("seconds, 0 or more")
                                         : QStringLiteral("seconds, more than 0");
    bool ok = false;
    const double seconds = given.text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
        return given.refuse(expected);
    const int ms = int(std::lround(seconds * 1000));
    if (ms == 0 && !zeroAllowed)
        return given.refuse(expected);
    intoMs = ms;
    return QString();
}

QString readRequestRate(const GivenValue &given, double &into)
{
    bool ok = false;
    const double rate = given.text.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate < 0.001 || rate > 100000)
        return given.refuse(QStringLiteral("requests a second, more than 0 (fractions allowed)"));
    into = rate;
    return QString();
}

QString readOneLineText(const GivenValue &given, QByteArray &into)
{
    // A line break would let the value add request lines of its own.
    if (given.text.isEmpty() || !isOneLine(given.text))
        return given.refuse(QStringLiteral("a non-empty text on one line"));
    into = given.text.toUtf8();
    return QString();
}

QString readHeader(const GivenValue &given, QByteArrayList &into)
{
    const QString &value = given.text;
    const qsizetype colon = value.indexOf(u':');
    // A header may carry a token.
    if (colon <= 0 || !isOneLine(value) || !isHeaderName(QStringView(value).first(colon)))
        return given.refuseUnshown(QStringLiteral("\"Name: value\" on one line"));
    into.append(value.toUtf8());
    return QString();
}

QString readLogin(const GivenValue &given, QList<BasicAuthRule> &into)
{
    QString why;
    const auto rule = parseBasicAuth(given.text, &why);
    if (!rule)
        return given.refuseUnshown(why);
    into.append(*rule);
    return QString();
}

QString readProxy(const GivenValue &given, QByteArray &into)
{
    // A proxy's URL may hold its login.
    const QString &value = given.text;
    if (value.isEmpty() || !isOneLine(value) || value.contains(u' '))
        return given.refuseUnshown(QStringLiteral("a URL such as http://proxy.example:3128"));
    into = value.toUtf8();
    return QString();
}

QString readHostList(const GivenValue &given, QByteArray &into)
{
    if (given.text.isEmpty() || !isOneLine(given.text))
        return given.refuse(QStringLiteral("host names split by commas, or *"));
    into = given.text.toUtf8();
    return QString();
}

QString readFileName(const GivenValue &given, QString &into)
{
    if (given.text.isEmpty())
        return given.refuse(QStringLiteral("a file name"));
    into = given.text;
    return QString();
}

QString readRevision(const GivenValue &given, QString &into)
{
    if (given.text.isEmpty() || given.text.contains(u'\n') || given.text.contains(u'\r'))
        return given.refuse(QStringLiteral("a git revision"));
    into = given.text;
    return QString();
}

QString readFolder(const GivenValue &given, QString &into)
{
    if (given.text.isEmpty())
        return given.refuse(QStringLiteral("a folder"));
    into = given.text;
    return QString();
}

QString readSitemap(const GivenValue &given, QStringList &into)
{
    if (given.text.isEmpty())
        return given.refuse(QStringLiteral("the URL or file of a sitemap"));
    into.append(given.text);
    return QString();
}

QString readFormat(const GivenValue &given, ReportFormat &into)
{
    // The formats are the report's own table.
    const std::optional<ReportFormat> format = ReportWriter::formatNamed(given.text);
    if (!format)
        return given.refuse(listOfWords(ReportWriter::formatNames(), QLatin1StringView("or")));
    into = *format;
    return QString();
}

QString readMethods(const GivenValue &given, RunOptions::Methods &into)
{
    return readChoice(given, Methods, into);
}

QString readRedirects(const GivenValue &given, RedirectPolicy &into)
{
    return readChoice(given, RedirectPolicies, into);
}

QString readFailOn(const GivenValue &given, bool &blocked)
{
    FailKind kind = FailKind::Blocked;
    if (QString refused = readChoice(given, FailKinds, kind); !refused.isEmpty())
        return refused;
    blocked = blocked || kind == FailKind::Blocked;
    return QString();
}

QString readPattern(const GivenValue &given, QStringList &into)
{
    const QRegularExpression pattern(given.text);
    if (!pattern.isValid())
        return given.refuse(
            QStringLiteral("%1 at offset %2").arg(pattern.errorString()).arg(pattern.patternErrorOffset()));
    into.append(given.text);
    return QString();
}

QString readPathGlob(const GivenValue &given, QStringList &into)
{
    if (given.text.isEmpty())
        return given.refuse(QStringLiteral("a glob of paths"));
    into.append(given.text);
    return QString();
}

QString readAcceptCodes(const GivenValue &given, std::optional<AcceptCodes> &into)
{
    QString why;
    const auto codes = AcceptCodes::parse(given.text, &why);
    if (!codes)
        return why; // names the option and the value itself
    into = *codes;
    return QString();
}

QString readStatusCode(const GivenValue &given, QList<int> &into)
{
    bool ok = false;
    const int code = given.text.toInt(&ok);
    if (!ok || code < 100 || code > 599)
        return QStringLiteral("invalid status code '%1': a whole number from 100 to 599").arg(given.text);
    into.append(code);
    return QString();
}

QString readCacheAge(const GivenValue &given, std::optional<qint64> &intoSeconds)
{
    QString why;
    const auto seconds = parseCacheDuration(given.text, &why);
    if (!seconds)
        return why; // names the option and the value itself
    intoSeconds = *seconds;
    return QString();
}

QString readShard(const GivenValue &given, std::optional<Shard> &into)
{
    QString why;
    const auto shard = parseShard(given.text, &why);
    if (!shard)
        return why; // names the option and the value itself
    into = *shard;
    return QString();
}

QString readRemap(const GivenValue &given, QStringList &into)
{
    UrlRemaps check;
    QString why;
    if (!check.add(given.text, &why))
        return given.refuse(why);
    into.append(given.text);
    return QString();
}

QString readScope(const GivenValue &given, QStringList &into)
{
    QString why;
    if (!CrawlScope::fromPrefixes({given.text}, &why))
        return given.refuse(QStringLiteral("an absolute URL with a host, such as https://example.org/docs/"));
    into.append(given.text);
    return QString();
}

QStringList formatNames()
{
    return ReportWriter::formatNames();
}

QStringList methodNames()
{
    return namesOf(Methods);
}

QStringList redirectNames()
{
    return namesOf(RedirectPolicies);
}

QStringList failOnNames()
{
    return namesOf(FailKinds);
}

QString listOfWords(const QStringList &words, QLatin1StringView conjunction)
{
    if (words.size() < 2)
        return words.join(QString());
    return words.first(words.size() - 1).join(QStringLiteral(", ")) + u' ' + conjunction + u' ' + words.last();
}

QString setFlag(bool &flag, bool to)
{
    flag = to;
    return QString();
}
