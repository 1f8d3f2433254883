// Which settings a host gets: those given for its name, else for the nearest
// domain above it, else every host's; names compared in lower case and ACE,
// ports ignored. And which patterns a host's settings may be given for.
#include "schedule/hostpolicy.h"

#include <QTest>

class TstHostPolicy : public QObject
{
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
    void patterns_data();
    void patterns();
};

void TstHostPolicy::matching_data()
{
    QTest::addColumn<QStringList>("patterns"); // in the order they are given
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");     // the pattern whose settings apply; empty: every host's

    const QStringList github{"github.com"};
    const QStringList domain{"*.example.org"};
    QTest::newRow("no table: every host's") << QStringList() << "https://github.com/" << QString();
    QTest::newRow("a name") << github << "https://github.com/a/b" << "github.com";
    QTest::newRow("a name covers no subdomain") << github << "https://gist.github.com/" << QString();
    QTest::newRow("*.x covers a subdomain") << domain << "https://docs.example.org/" << "*.example.org";
    QTest::newRow("*.x covers a subdomain's subdomain") << domain << "https://a.b.example.org/" << "*.example.org";
    QTest::newRow("*.x does not cover x") << domain << "https://example.org/" << QString();
    QTest::newRow("*.x does not cover a name that ends in x") << domain << "https://badexample.org/" << QString();
    QTest::newRow("x and *.x: each its own")
        << QStringList{"*.example.org", "example.org"} << "https://example.org/" << "example.org";
    QTest::newRow("a name wins over its domain")
        << QStringList{"*.example.org", "docs.example.org"} << "https://docs.example.org/" << "docs.example.org";
    QTest::newRow("a name wins over its domain, in either order")
        << QStringList{"docs.example.org", "*.example.org"} << "https://docs.example.org/" << "docs.example.org";
    QTest::newRow("the nearer domain wins")
        << QStringList{"*.example.org", "*.docs.example.org"} << "https://a.docs.example.org/" << "*.docs.example.org";
    QTest::newRow("the nearer domain wins, in either order")
        << QStringList{"*.docs.example.org", "*.example.org"} << "https://a.docs.example.org/" << "*.docs.example.org";
    QTest::newRow("the farther domain for the hosts only it covers")
        << QStringList{"*.example.org", "*.docs.example.org"} << "https://www.example.org/" << "*.example.org";
    QTest::newRow("ports ignored") << github << "https://github.com:8443/" << "github.com";
    QTest::newRow("a pattern in capitals") << QStringList{"GitHub.COM"} << "https://github.com/" << "GitHub.COM";
    QTest::newRow("a URL in capitals") << github << "https://GITHUB.com/" << "github.com";
    QTest::newRow("*.x in capitals") << QStringList{"*.Example.ORG"} << "https://WWW.example.org/" << "*.Example.ORG";
    // QUrl gives a name under .de in Unicode, one under .example in ACE.
    QTest::newRow("international: the pattern in Unicode, the host as ACE")
        << QStringList{QString::fromUtf8("b\xc3\xbc" "cher.example")} << "http://xn--bcher-kva.example/"
        << QString::fromUtf8("b\xc3\xbc" "cher.example");
    QTest::newRow("international: the pattern as ACE, the host in Unicode")
        << QStringList{"xn--bcher-kva.de"} << QString::fromUtf8("http://B\xc3\x9c" "CHER.de/") << "xn--bcher-kva.de";
    QTest::newRow("international: *.x in Unicode")
        << QStringList{QString::fromUtf8("*.b\xc3\xbc" "cher.de")} << QString::fromUtf8("http://www.b\xc3\xbc" "cher.de/")
        << QString::fromUtf8("*.b\xc3\xbc" "cher.de");
    QTest::newRow("an address") << QStringList{"127.0.0.2"} << "http://127.0.0.2:8080/" << "127.0.0.2";
    QTest::newRow("another address") << QStringList{"127.0.0.2"} << "http://127.0.0.3/" << QString();
    QTest::newRow("an IPv6 address") << QStringList{"[::1]"} << "http://[::1]:8080/" << "[::1]";
}

void TstHostPolicy::matching()
{
    QFETCH(QStringList, patterns);
    QFETCH(QString, url);
    QFETCH(QString, expected);

    // Each pattern's settings are told apart by their requests at once
    // (10, 11, ...) and accepted code (201, 202, ...); every host's: 4, 200.
    HostSettings everyHost;
    everyHost.perHost = 4;
    everyHost.accept = *AcceptCodes::parse(u"200", nullptr);
    HostPolicy policy(everyHost);
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        HostSettings own = everyHost;
        own.perHost = int(10 + i);
        own.accept = *AcceptCodes::parse(QString::number(201 + i), nullptr);
        own.blocked = {int(401 + i)};
        QVERIFY(policy.setHost(patterns.at(i), own));
    }
    const qsizetype index = expected.isEmpty() ? -1 : patterns.indexOf(expected);
    const int perHost = index < 0 ? 4 : int(10 + index);
    const int code = index < 0 ? 200 : int(201 + index);

    const QUrl parsed(url);
    QVERIFY(parsed.isValid());
    QCOMPARE(policy.settingsFor(parsed.host().toLower()).perHost, perHost);
    QCOMPARE(policy.acceptFor(parsed).accepts(code), true);
    QCOMPARE(policy.acceptFor(parsed).accepts(code == 200 ? 201 : 200), false);
    QCOMPARE(policy.acceptFor(url).accepts(code), true);
    // The blocked codes are judged by the same host's settings.
    const QList<int> blocked = index < 0 ? QList<int>() : QList<int>{int(401 + index)};
    QCOMPARE(policy.judgeOf(parsed).blocked, blocked);
    QCOMPARE(policy.judgeOf(url).blocked, blocked);
}

void TstHostPolicy::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the form kept; empty: refused

    QTest::newRow("a name, lower case") << "GitHub.com" << "github.com";
    QTest::newRow("every host under a domain") << "*.Example.org" << "*.example.org";
    QTest::newRow("an international name, as ACE") << QString::fromUtf8("b\xc3\xbc" "cher.example")
                                                   << "xn--bcher-kva.example";
    QTest::newRow("an address") << "127.0.0.2" << "127.0.0.2";
    QTest::newRow("an IPv6 address, with brackets") << "[::1]" << "::1";
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("*. alone") << "*." << QString();
    QTest::newRow("* alone") << "*" << QString();
    QTest::newRow("* without a dot") << "*example.org" << QString();
    QTest::newRow("* inside") << "docs.*.org" << QString();
    QTest::newRow("two *") << "*.*.org" << QString();
    QTest::newRow("a port") << "github.com:443" << QString();
    QTest::newRow("a scheme") << "https://github.com" << QString();
    QTest::newRow("a path") << "github.com/docs" << QString();
    QTest::newRow("a blank") << "git hub.com" << QString();
    QTest::newRow("an empty label") << "github..com" << QString();
    QTest::newRow("every host under an address") << "*.[::1]" << QString();
}

void TstHostPolicy::patterns()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QString why;
    const std::optional<QString> pattern = HostPolicy::patternOf(text, &why);
    QCOMPARE(pattern.value_or(QString()), expected);
    QCOMPARE(why.isEmpty(), pattern.has_value());
    HostPolicy policy;
    QCOMPARE(policy.setHost(text, HostSettings()), pattern.has_value());
}

QTEST_APPLESS_MAIN(TstHostPolicy)
#include "tst_hostpolicy.moc"
