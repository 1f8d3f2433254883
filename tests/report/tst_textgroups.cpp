// The text report's broken links by page: each page once, in the order the
// pages first appear, a link under every page it is on, at its line and
// column; URL arguments are not repeated.
#include "report/textgroups.h"

#include <QTest>

namespace {

CheckResult broken(const QString &url, int status, const QString &detail, const QList<LinkSource> &sources)
{
    CheckResult result;
    result.url = url;
    result.status = status;
    result.category = status == 404 ? QStringLiteral("not found") : QStringLiteral("other");
    result.detail = detail;
    result.sources = sources;
    result.source = sources.isEmpty() ? QString() : sources.first().text();
    return result;
}

} // namespace

class TstTextGroups : public QObject
{
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
};

void TstTextGroups::groups_data()
{
    QTest::addColumn<QList<CheckResult>>("results");
    QTest::addColumn<QByteArray>("text");

    const QString a = QStringLiteral("https://h/a.html");
    const QString b = QStringLiteral("https://h/b.html");
    QTest::newRow("nothing broken") << QList<CheckResult>() << QByteArray();
    QTest::newRow("only URL arguments") << QList<CheckResult>{broken("https://h/x", 404, {}, {{"argument", 0, 0}})}
                                        << QByteArray();
    QTest::newRow("a link on two pages, a page with two links")
        << QList<CheckResult>{broken("https://h/gone", 404, {}, {{a, 3, 10}, {b, 7, 1}}),
                              broken("https://h/a.html#x", 200, "fragment #x not found", {{a, 9, 4}})}
        << QByteArray("\nBroken links by the page they are on:\n"
                      "https://h/a.html\n"
                      "  3:10 https://h/gone (404 not found)\n"
                      "  9:4 https://h/a.html#x (fragment #x not found)\n"
                      "https://h/b.html\n"
                      "  7:1 https://h/gone (404 not found)\n\n");
    QTest::newRow("a URL file's line, no answer")
        << QList<CheckResult>{broken("https://h/", 0, "Connection refused", {{"urls.txt", 4, 0}, {"argument", 0, 0}})}
        << QByteArray("\nBroken links by the page they are on:\nurls.txt\n  4 https://h/ (Connection refused)\n\n");
}

void TstTextGroups::groups()
{
    QFETCH(QList<CheckResult>, results);
    QFETCH(QByteArray, text);
    QCOMPARE(textBrokenByPage(results), text);
}

QTEST_APPLESS_MAIN(TstTextGroups)
#include "tst_textgroups.moc"
