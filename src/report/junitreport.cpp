#include "report/junitreport.h"

#include "report/cifindings.h"
#include "report/resultlocation.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// The name of the case that stands for a file whose links all work.
const QString AllWork = QStringLiteral("no broken links");

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 3);
}

// Text as XML 1.0 may hold it: a control character (but tab and line
// breaks) or a lone surrogate in a file's name or a link is no character of
// XML, and a reader stops at it.
QString xmlText(const QString &text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const char16_t c = clean.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate();
        if (pair) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) || c == 0xfffe
            || c == 0xffff)
            clean[i] = QChar::ReplacementCharacter;
    }
    return clean;
}

} // namespace

JunitWriter::JunitWriter(const Settings &settings)
    : FormatWriter(settings)
    , m_paths(FolderPaths::currentFolder())
{
}

JunitWriter::Suite &JunitWriter::suiteNamed(const QString &name, bool file)
{
    auto found = m_suiteNamed.constFind(name);
    if (found == m_suiteNamed.cend()) {
        found = m_suiteNamed.insert(name, m_suites.size());
        m_suites.append({name, file, {}, {}});
    }
    return m_suites[*found];
}

void JunitWriter::add(const CheckResult &result)
{
    if (!listed(result))
        return;
    const bool blocked = result.verdict == CheckResult::Verdict::Blocked;
    const bool broken = blocked || result.verdict == CheckResult::Verdict::Broken;
    const QList<ResultLocation> locations = resultLocations(result);
    for (qsizetype i = 0; i < locations.size(); ++i) {
        ResultLocation location = locations.at(i);
        const bool file = location.kind == ResultLocation::Kind::File;
        if (file)
            location.where = m_paths.relative(location.where);
        Suite &suite = suiteNamed(location.group(), file);
        if (!broken)
            continue;
        const QString written = i < result.sources.size() ? result.sources.at(i).written : QString();
        const QString link = written.isEmpty() ? result.url : written;
        auto found = suite.caseNamed.constFind(link);
        if (found == suite.caseNamed.cend()) {
            found = suite.caseNamed.insert(link, suite.cases.size());
            suite.cases.append({link, brokenLinkMessage(result, link, m_paths), result.timeMs, {}, blocked});
        }
        Case &each = suite.cases[*found];
        each.places.append(location.text() + QStringLiteral(": ") + each.message);
    }
}

void JunitWriter::finish(const RunSummary &summary)
{
    const auto skippedIn = [](const Suite &suite) {
        return int(std::count_if(suite.cases.cbegin(), suite.cases.cend(), [](const Case &c) { return c.blocked; }));
    };
    int tests = 0;
    int failures = 0;
    for (const Suite &suite : std::as_const(m_suites)) {
        tests += suite.cases.isEmpty() ? 1 : int(suite.cases.size());
        failures += int(suite.cases.size()) - skippedIn(suite);
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("korvel-check"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(tests));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("time"), QString::number(summary.seconds, 'f', 3));
    for (const Suite &suite : std::as_const(m_suites)) {
        const QString name = xmlText(suite.name);
        qint64 ms = 0;
        for (const Case &each : suite.cases)
            ms += each.timeMs;
        xml.writeStartElement(QStringLiteral("testsuite"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("tests"), QString::number(suite.cases.isEmpty() ? 1 : suite.cases.size()));
        const int skipped = skippedIn(suite);
        xml.writeAttribute(QStringLiteral("failures"), QString::number(suite.cases.size() - skipped));
        xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
        xml.writeAttribute(QStringLiteral("time"), seconds(ms));
        if (summary.interrupted) {
            // The run was stopped early: what is here is what it found by then.
            xml.writeStartElement(QStringLiteral("properties"));
            xml.writeEmptyElement(QStringLiteral("property"));
            xml.writeAttribute(QStringLiteral("name"), QStringLiteral("interrupted"));
            xml.writeAttribute(QStringLiteral("value"), QStringLiteral("true"));
            xml.writeEndElement();
        }
        const auto startCase = [&](const QString &caseName, qint64 caseMs) {
            xml.writeStartElement(QStringLiteral("testcase"));
            xml.writeAttribute(QStringLiteral("name"), xmlText(caseName));
            xml.writeAttribute(QStringLiteral("classname"), name);
            if (suite.file)
                xml.writeAttribute(QStringLiteral("file"), name);
            xml.writeAttribute(QStringLiteral("time"), seconds(caseMs));
        };
        if (suite.cases.isEmpty()) {
            startCase(AllWork, 0);
            xml.writeEndElement();
        }
        for (const Case &each : suite.cases) {
            startCase(each.name, each.timeMs);
            xml.writeStartElement(each.blocked ? QStringLiteral("skipped") : QStringLiteral("failure"));
            xml.writeAttribute(QStringLiteral("message"), xmlText(each.message));
            if (!each.blocked)
                xml.writeAttribute(QStringLiteral("type"), QStringLiteral("broken"));
            xml.writeCharacters(xmlText(each.places.join(u'\n')));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    write(bytes);
}
