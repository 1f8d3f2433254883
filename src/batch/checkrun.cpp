#include "checkrun.h"

#include "anchorscanner.h"
#include "checkscheduler.h"
#include "cookiejarfile.h"
#include "linebuffer.h"
#include "pagetext.h"
#include "responsecategory.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

bool isWebAddress(const QString &text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

UrlCheck::Methods methodsOf(CheckOptions::Methods methods)
{
    switch (methods) {
    case CheckOptions::Methods::Head: return UrlCheck::Methods::Head;
    case CheckOptions::Methods::Get: return UrlCheck::Methods::Get;
    case CheckOptions::Methods::HeadThenGet: break;
    }
    return UrlCheck::Methods::HeadThenGet;
}

CheckResult resultOfJob(const CheckScheduler::Result &job)
{
    const CheckOutcome &outcome = job.outcome;
    CheckResult result;
    result.finalUrl = QString::fromLatin1(outcome.finalUrl.toEncoded(QUrl::RemoveUserInfo));
    result.timeMs = job.timeMs;
    result.detail = outcome.error;
    if (!outcome.answered) {
        result.category = categoryDescription(ResponseCategory::Other);
        return result;
    }
    result.status = outcome.status;
    result.category = categoryDescription(responseCategory(outcome.code));
    if (outcome.error.isEmpty() && outcome.status >= 200 && outcome.status <= 299)
        result.verdict = CheckResult::Verdict::Ok;
    else if (outcome.status == 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("the answer has no status line");
    else if (job.retries > 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("still %1 after %2 retries").arg(outcome.status).arg(job.retries);
    return result;
}

CheckResult resultOfFile(const LinkTarget &target)
{
    CheckResult result;
    result.finalUrl = target.text;
    if (QFileInfo::exists(target.url.toLocalFile())) {
        result.verdict = CheckResult::Verdict::Ok;
        result.category = categoryDescription(ResponseCategory::Ok);
    } else {
        result.category = categoryDescription(ResponseCategory::NotFound);
        result.detail = QStringLiteral("no such file");
    }
    return result;
}

} // namespace

CheckRun::CheckRun(const CheckOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

CheckRun::~CheckRun() = default;

bool CheckRun::readStandardInput(QByteArray *bytes, QString *error)
{
    // "-" may be given more than once; standard input is read once.
    if (!m_stdinRead) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read standard input");
            return false;
        }
        m_stdin = in.readAll();
        m_stdinRead = true;
    }
    *bytes = m_stdin;
    return true;
}

void CheckRun::addLines(const LineBuffer &lines, const QString &sourceName, Segment &segment)
{
    for (qsizetype i = 0; i < lines.lineCount(); ++i) {
        const QString text = QString::fromUtf8(lines.lineView(i)).trimmed();
        if (text.isEmpty())
            continue;
        segment.items.append({targetFromArgument(text), QStringLiteral("%1:%2").arg(sourceName).arg(i + 1)});
    }
}

bool CheckRun::prepare(QString *error)
{
    try {
        for (const CheckOptions::Input &input : std::as_const(m_options.inputs)) {
            Segment segment;
            LineBuffer lines;
            const bool fromStandardInput = input.text == u"-"
                                           && input.kind != CheckOptions::Input::Kind::Page;
            if (fromStandardInput) {
                // "-" as a URL or as a URL file: one URL per line of standard input.
                QByteArray bytes;
                if (!readStandardInput(&bytes, error))
                    return false;
                lines.load(bytes);
                addLines(lines, QStringLiteral("stdin"), segment);
                m_segments.append(segment);
                continue;
            }
            switch (input.kind) {
            case CheckOptions::Input::Kind::Url:
                segment.items.append({targetFromArgument(input.text), QStringLiteral("argument")});
                break;
            case CheckOptions::Input::Kind::UrlFile:
                lines.loadFile(input.text); // throws "Cannot open file ..."
                addLines(lines, input.text, segment);
                break;
            case CheckOptions::Input::Kind::Page:
                if (isWebAddress(input.text)) {
                    const LinkTarget page = targetFromArgument(input.text);
                    if (page.kind != LinkTarget::Kind::Http) {
                        *error = QStringLiteral("not a usable page address: %1").arg(input.text);
                        return false;
                    }
                    segment.items.append({page, QStringLiteral("argument")});
                    segment.pageSource = page.text;
                    segment.webPage = true;
                } else {
                    const QByteArray text = loadPageText(input.text);
                    const QUrl base = QUrl::fromLocalFile(QFileInfo(input.text).absoluteFilePath());
                    for (const QByteArray &link : ScanAnchorLinks(text))
                        segment.items.append({targetFromLink(link, base), input.text});
                }
                break;
            }
            m_segments.append(segment);
        }
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }

    UrlCheck::Settings settings;
    settings.methods = methodsOf(m_options.methods);
    settings.timeoutMs = m_options.timeoutMs;
    settings.maxRedirects = m_options.maxRedirects;
    TransportSettings transport;
    transport.userAgent = m_options.userAgent;
    transport.headers = m_options.headers;
    transport.logins = m_options.logins;
    transport.netrc = m_options.netrc;
    transport.proxy = m_options.proxy;
    transport.noProxy = m_options.noProxy;
    transport.caFiles = m_options.caFiles;
    transport.keepAlive = m_options.keepAlive;
    CheckScheduler::Limits limits;
    limits.jobs = m_options.jobs;
    limits.perHost = m_options.perHost;
    limits.retries = m_options.retries;
    limits.retryWaitMs = m_options.retryWaitMs;
    limits.ratePerHost = m_options.rateLimit;
    m_scheduler = new CheckScheduler(limits, settings, transport, this);
    if (!m_scheduler->transport().prepare(error) || !readCookieJar(error))
        return false;
    connect(m_scheduler, &CheckScheduler::checked, this, &CheckRun::jobChecked);
    return true;
}

bool CheckRun::readCookieJar(QString *error)
{
    if (m_options.cookieJar.isEmpty())
        return true;
    QFile file(m_options.cookieJar);
    if (!file.exists())
        return true; // written at the end
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file %1").arg(m_options.cookieJar);
        return false;
    }
    for (const QByteArray &line : cookieFileLines(file.read(MaxCookieFileBytes)))
        m_scheduler->transport().addCookieLine(line);
    return true;
}

void CheckRun::writeCookieJar()
{
    if (m_options.cookieJar.isEmpty())
        return;
    QSaveFile file(m_options.cookieJar);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(cookieFileText(m_scheduler->transport().cookieLines())) < 0 || !file.commit())
        m_cookieJarError = QStringLiteral("cannot write the cookie jar %1: %2").arg(m_options.cookieJar, file.errorString());
}

void CheckRun::start()
{
    Q_ASSERT(m_scheduler);
    m_clock.start();
    for (Segment &segment : m_segments) {
        if (!segment.webPage)
            continue;
        const LinkTarget &page = segment.items.first().target;
        segment.pageJob = m_scheduler->add(page.url, PageBodyLimit);
        m_jobByKey.insert(page.key(), segment.pageJob);
        ++m_pagesLeft;
    }
    if (m_pagesLeft == 0)
        buildEntries();
}

int CheckRun::knownCount() const
{
    return m_entriesBuilt ? int(m_entries.size()) : m_pagesLeft;
}

void CheckRun::jobChecked(int job)
{
    if (!m_entriesBuilt) {
        // Only pages are fetched before the entries exist.
        for (Segment &segment : m_segments) {
            if (segment.pageJob == job)
                expandPage(segment);
        }
        if (--m_pagesLeft == 0)
            buildEntries();
        return;
    }
    const auto entry = m_entryByJob.constFind(job);
    if (entry != m_entryByJob.cend())
        settle(*entry);
    report();
}

void CheckRun::expandPage(Segment &segment)
{
    const CheckScheduler::Result &page = m_scheduler->result(segment.pageJob);
    if (resultOfJob(page).verdict != CheckResult::Verdict::Ok)
        return; // a page that does not work has no links to check
    // Relative links resolve against where the page really is: the address
    // after its redirects.
    const QUrl base = page.outcome.finalUrl;
    for (const QByteArray &link : ScanAnchorLinks(pageTextFromBytes(page.outcome.body)))
        segment.items.append({targetFromLink(link, base), segment.pageSource});
}

void CheckRun::buildEntries()
{
    m_entriesBuilt = true;
    QHash<QString, int> entryByKey;
    for (const Segment &segment : std::as_const(m_segments)) {
        for (const Item &item : segment.items) {
            const QString key = item.target.key();
            if (entryByKey.contains(key))
                continue;
            const int index = int(m_entries.size());
            entryByKey.insert(key, index);
            m_entries.append({item, false, {}});
            if (item.target.kind != LinkTarget::Kind::Http)
                continue;
            int job = m_jobByKey.value(key, -1);
            if (job < 0) {
                job = m_scheduler->add(item.target.url);
                m_jobByKey.insert(key, job);
            }
            m_entryByJob.insert(job, index);
        }
    }
    for (int index = 0; index < m_entries.size(); ++index) {
        const LinkTarget &target = m_entries.at(index).item.target;
        if (target.kind != LinkTarget::Kind::Http || m_scheduler->isDone(m_jobByKey.value(target.key())))
            settle(index);
    }
    report();
}

void CheckRun::settle(int index)
{
    Entry &entry = m_entries[index];
    const LinkTarget &target = entry.item.target;
    CheckResult result;
    switch (target.kind) {
    case LinkTarget::Kind::Http:
        result = resultOfJob(m_scheduler->result(m_jobByKey.value(target.key())));
        break;
    case LinkTarget::Kind::File:
        result = resultOfFile(target);
        break;
    case LinkTarget::Kind::Skipped:
        result.verdict = CheckResult::Verdict::Skipped;
        result.detail = target.detail;
        break;
    case LinkTarget::Kind::Invalid:
        result.category = categoryDescription(ResponseCategory::Other);
        result.detail = target.detail;
        break;
    }
    result.url = target.text;
    result.source = entry.item.source;
    entry.result = result;
    entry.done = true;
}

void CheckRun::report()
{
    while (m_reported < m_entries.size() && m_entries.at(m_reported).done) {
        const CheckResult &result = m_entries.at(m_reported).result;
        if (result.verdict == CheckResult::Verdict::Broken)
            ++m_broken;
        ++m_reported;
        emit resultReady(result);
    }
    if (m_reported == m_entries.size() && !m_finished) {
        m_finished = true;
        writeCookieJar();
        emit finished();
    }
}
