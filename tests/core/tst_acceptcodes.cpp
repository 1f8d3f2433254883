#include "core/acceptcodes.h"

#include <QTest>

// Which answers count as fine, from the --accept list.
class TestAcceptCodes : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void rejects_data();
    void rejects();
};

void TestAcceptCodes::matches_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("range start") << "200..299,403" << 200 << true;
    QTest::newRow("range end") << "200..299,403" << 299 << true;
    QTest::newRow("past range") << "200..299,403" << 300 << false;
    QTest::newRow("below range") << "200..299,403" << 199 << false;
    QTest::newRow("single code") << "200..299,403" << 403 << true;
    QTest::newRow("next to code") << "200..299,403" << 404 << false;
    QTest::newRow("spaces around items") << " 200 .. 204 , 429 " << 429 << true;
    QTest::newRow("one-code range") << "418..418" << 418 << true;
    QTest::newRow("inclusive range written ..=, start") << "200..=299,403" << 200 << true;
    QTest::newRow("inclusive range written ..=, end") << "200..=299,403" << 299 << true;
    QTest::newRow("inclusive range written ..=, past it") << "200..=299,403" << 300 << false;
    QTest::newRow("..= with spaces around") << " 200 ..= 204 " << 204 << true;
}

void TestAcceptCodes::matches()
{
    QFETCH(QString, list);
    QFETCH(int, status);
    QFETCH(bool, accepted);

    QString error;
    const std::optional<AcceptCodes> codes = AcceptCodes::parse(list, &error);
    QVERIFY2(codes, qPrintable(error));
    QCOMPARE(codes->accepts(status), accepted);
}

void TestAcceptCodes::rejects_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << "" << "expected status codes";
    QTest::newRow("empty item") << "200,,403" << "empty item";
    QTest::newRow("trailing comma") << "200," << "empty item";
    QTest::newRow("word") << "ok" << "\"ok\" is not a status code";
    QTest::newRow("too short") << "20" << "\"20\" is not a status code";
    QTest::newRow("too long") << "2000" << "\"2000\" is not a status code";
    QTest::newRow("below 100") << "099" << "\"099\" is not a status code";
    QTest::newRow("backwards") << "299..200" << "runs backwards";
    QTest::newRow("open range") << "200.." << "not a range";
    QTest::newRow("dash range") << "200-299" << "not a status code";
    QTest::newRow("open range written ..=") << "200..=" << "not a range";
    QTest::newRow("..== is no range") << "200..==299" << "not a range";
    QTest::newRow("backwards, written ..=") << "299..=200" << "runs backwards";
    QTest::newRow("a line break shown, not written") << "20\n0" << "\"20\\n0\" is not a status code";
}

void TestAcceptCodes::rejects()
{
    QFETCH(QString, list);
    QFETCH(QString, error);

    QString why;
    QVERIFY(!AcceptCodes::parse(list, &why));
    QVERIFY2(why.contains(error), qPrintable(why));
    QVERIFY(why.startsWith(QStringLiteral("--accept ")));
    QVERIFY2(!why.contains(u'\n'), qPrintable(why)); // one line, whatever the value holds
}

QTEST_APPLESS_MAIN(TestAcceptCodes)
#include "tst_acceptcodes.moc"
