#include "responsecategory.h"
#include "responsecode.h"
#include "responsetext.h"

#include <QTest>

// From header text to what a checked row shows: the code read, the category
// (the row's image) and the response text.
class TestStatusReading : public QObject
{
    Q_OBJECT

private slots:
    void classifiesHeader_data();
    void classifiesHeader();
    void describesCategory_data();
    void describesCategory();
};

void TestStatusReading::classifiesHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("category");
    QTest::addColumn<QByteArray>("text");

    const int ok = ResponseCategory::Ok;
    const int notFound = ResponseCategory::NotFound;
    const int exclamation = ResponseCategory::Exclamation;
    const int other = ResponseCategory::Other;

    QTest::newRow("1.1 200") << QByteArray("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n") << QByteArray("200") << ok << QByteArray("OK");
    QTest::newRow("1.0 200") << QByteArray("HTTP/1.0 200 OK\r\n\r\n") << QByteArray("200") << ok << QByteArray("OK");
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n") << QByteArray("404") << notFound << QByteArray("Not Found");
    QTest::newRow("403 reads Forbidden, image other") << QByteArray("HTTP/1.1 403 Forbidden\r\n\r\n") << QByteArray("403") << other << QByteArray("Forbidden");
    QTest::newRow("405 reads its code, image exclamation") << QByteArray("HTTP/1.1 405 Not Allowed\r\n\r\n") << QByteArray("405") << exclamation << QByteArray("405");
    QTest::newRow("301") << QByteArray("HTTP/1.0 301 Moved\r\n\r\n") << QByteArray("301") << other << QByteArray("301");
    QTest::newRow("500") << QByteArray("HTTP/1.0 500 Oops\r\n\r\n") << QByteArray("500") << other << QByteArray("500");

    QTest::newRow("empty") << QByteArray() << QByteArray("ERR") << other << QByteArray("Error");
    QTest::newRow("leading break before a status line") << QByteArray("\r\nHTTP/1.0 200 OK\r\n\r\n") << QByteArray("ERR") << other << QByteArray("Error");
    QTest::newRow("only a break") << QByteArray("\r\n") << QByteArray("ERR") << other << QByteArray("Error");

    QTest::newRow("html page wins over digits") << QByteArray("<TTP/1.0 200 OK\r\n") << QByteArray("???") << other << QByteArray("???");
    QTest::newRow("html page, short") << QByteArray("<") << QByteArray("???") << other << QByteArray("???");

    // No test that the text is a status line: positions decide.
    QTest::newRow("leading blank shifts the code") << QByteArray(" HTTP/1.0 200 OK\r\n") << QByteArray(" 20") << other << QByteArray(" 20");
    QTest::newRow("code with a blank") << QByteArray("HTTP/1.0 20 OK\r\n") << QByteArray("20 ") << other << QByteArray("20 ");
    QTest::newRow("ERR in lower case is no entry") << QByteArray("HTTP/1.0 err\r\n") << QByteArray("err") << other << QByteArray("err");
    QTest::newRow("ERR read from the text") << QByteArray("HTTP/1.0 ERR\r\n") << QByteArray("ERR") << other << QByteArray("Error");
    QTest::newRow("11-char first line takes its CR") << QByteArray("HTTP/1.0 20\r\nServer: x\r\n") << QByteArray("20\r") << other << QByteArray("20\r");
    QTest::newRow("short first line lends the next") << QByteArray("HTTP/1\r\nX-200\r\n") << QByteArray("-20") << other << QByteArray("-20");

    // Shorter than 12 characters: only the positions that exist are read.
    QTest::newRow("short, 11 chars") << QByteArray("HTTP/1.0 20") << QByteArray("20") << other << QByteArray("20");
    QTest::newRow("short, 10 chars") << QByteArray("HTTP/1.0 2") << QByteArray("2") << other << QByteArray("2");
    QTest::newRow("short, 9 chars") << QByteArray("HTTP/1.0 ") << QByteArray("") << other << QByteArray("");
    QTest::newRow("short, 1 char") << QByteArray("H") << QByteArray("") << other << QByteArray("");
}

void TestStatusReading::classifiesHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, code);
    QFETCH(int, category);
    QFETCH(QByteArray, text);

    const QByteArray read = readResponseCode(header);
    QCOMPARE(read, code);
    QCOMPARE(responseCategory(read), category);
    QCOMPARE(responseText(read), text);
}

void TestStatusReading::describesCategory_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("description");

    QTest::newRow("unchecked") << int(ResponseCategory::Unchecked) << QStringLiteral("unchecked");
    QTest::newRow("ok") << int(ResponseCategory::Ok) << QStringLiteral("OK");
    QTest::newRow("not found") << int(ResponseCategory::NotFound) << QStringLiteral("not found");
    QTest::newRow("exclamation") << int(ResponseCategory::Exclamation) << QStringLiteral("405");
    QTest::newRow("other") << int(ResponseCategory::Other) << QStringLiteral("other");
    QTest::newRow("below range") << -1 << QString();
    QTest::newRow("above range") << 5 << QString();
}

void TestStatusReading::describesCategory()
{
    QFETCH(int, category);
    QFETCH(QString, description);
    QCOMPARE(categoryDescription(category), description);
}

QTEST_APPLESS_MAIN(TestStatusReading)
#include "tst_statusreading.moc"
