#include "document/asciichars.h"

#include <QTest>

// What a byte is to URLs: the edges of each range, and bytes over 127,
// which are never letters or digits here.
class TestAsciiChars : public QObject
{
    Q_OBJECT

private slots:
    void unreserved_data();
    void unreserved();
    void hexValues_data();
    void hexValues();
};

void TestAsciiChars::unreserved_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("unreserved");

    for (const char c : std::string_view("azAZ09-._~"))
        QTest::addRow("'%c'", c) << int(uchar(c)) << true;
    // Each neighbour of a range, the reserved characters and the rest.
    for (const char c : std::string_view("`{@[/:^,+!*'()#?%&=$; \"<>\\|"))
        QTest::addRow("'%c'", c) << int(uchar(c)) << false;
    QTest::newRow("NUL") << 0 << false;
    QTest::newRow("DEL") << 0x7f << false;
    QTest::newRow("0xC3, a byte of UTF-8") << 0xc3 << false;
    QTest::newRow("0xE1, 'a' with the high bit") << 0xe1 << false;
    QTest::newRow("0xFF") << 0xff << false;
}

void TestAsciiChars::unreserved()
{
    QFETCH(int, byte);
    QFETCH(bool, unreserved);
    QCOMPARE(isUnreserved(uchar(byte)), unreserved);
    QCOMPARE(isUnreserved(char(byte)), unreserved); // as the bytes of a std::string_view come
}

void TestAsciiChars::hexValues_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");

    const std::string_view digits = "0123456789abcdef";
    for (std::size_t v = 0; v < digits.size(); ++v) {
        QTest::addRow("'%c'", digits[v]) << int(digits[v]) << int(v);
        if (v >= 10)
            QTest::addRow("'%c'", digits[v] - 32) << int(digits[v] - 32) << int(v);
    }
    for (const char c : std::string_view("/:@`gG%x "))
        QTest::addRow("'%c'", c) << int(uchar(c)) << -1;
    QTest::newRow("NUL") << 0 << -1;
    QTest::newRow("0xB0") << 0xb0 << -1;
    QTest::newRow("0xE1, 'a' with the high bit") << 0xe1 << -1;
}

void TestAsciiChars::hexValues()
{
    QFETCH(int, byte);
    QFETCH(int, value);
    QCOMPARE(hexValue(uchar(byte)), value);
    QCOMPARE(hexValue(char(byte)), value);
}

QTEST_APPLESS_MAIN(TestAsciiChars)
#include "tst_asciichars.moc"
