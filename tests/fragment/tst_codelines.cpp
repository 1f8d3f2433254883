// The lines of a file of code as GitHub numbers them, counted a piece at a
// time whatever the pieces; which files are binary; which fragments are
// written as lines.
#include "fragment/codelines.h"

#include <QTest>

class TestCodeLines : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void binary_data();
    void binary();
    void linesForm_data();
    void linesForm();
};

void TestCodeLines::counts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("lines");
    QTest::newRow("empty") << QByteArray() << quint64(0);
    QTest::newRow("one line, unended") << QByteArray("a") << quint64(1);
    QTest::newRow("one line, ended") << QByteArray("a\n") << quint64(1);
    QTest::newRow("an empty line") << QByteArray("\n") << quint64(1);
    QTest::newRow("the last unended") << QByteArray("a\nb") << quint64(2);
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << quint64(2);
    QTest::newRow("blank lines at the end") << QByteArray("a\n\n\n") << quint64(3);
}

void TestCodeLines::counts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, lines);
    // Whole, a byte at a time, and in two pieces cut at every place.
    LineCounter whole;
    whole.add(bytes.toStdString());
    QCOMPARE(quint64(whole.lineCount()), lines);
    LineCounter bytewise;
    for (char c : bytes)
        bytewise.add(std::string_view(&c, 1));
    QCOMPARE(quint64(bytewise.lineCount()), lines);
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        LineCounter pieces;
        pieces.add(bytes.first(cut).toStdString());
        pieces.add(bytes.sliced(cut).toStdString());
        QCOMPARE(quint64(pieces.lineCount()), lines);
    }
}

void TestCodeLines::binary_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("binary");
    QTest::newRow("text") << QByteArray("int main() {}\n") << false;
    QTest::newRow("UTF-8") << QByteArray("café\n") << false;
    QTest::newRow("a NUL") << QByteArray("PK\x03\x04\0\0", 6) << true;
    QTest::newRow("a NUL within 8000 bytes") << QByteArray(7999, 'a') + QByteArray(1, '\0') << true;
    QTest::newRow("a NUL past 8000 bytes") << QByteArray(8000, 'a') + QByteArray(1, '\0') << false;
}

void TestCodeLines::binary()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, binary);
    QCOMPARE(looksBinary(std::string_view(start.constData(), std::size_t(start.size()))), binary);
}

void TestCodeLines::linesForm_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("lines");
    QTest::newRow("a line") << QByteArray("L10") << true;
    QTest::newRow("line 0 is written as one") << QByteArray("L0") << true;
    QTest::newRow("lines") << QByteArray("L10-L20") << true;
    QTest::newRow("past 64 bits is written as one") << QByteArray("L99999999999999999999") << true;
    QTest::newRow("a heading") << QByteArray("usage") << false;
    QTest::newRow("a word starting with L") << QByteArray("License") << false;
    QTest::newRow("L alone") << QByteArray("L") << false;
    QTest::newRow("lower-case l") << QByteArray("l10") << false;
    QTest::newRow("more after the line") << QByteArray("L10x") << false;
    QTest::newRow("open range") << QByteArray("L10-") << false;
    QTest::newRow("range without L") << QByteArray("L10-12") << false;
    QTest::newRow("three") << QByteArray("L1-L2-L3") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCodeLines::linesForm()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, lines);
    QCOMPARE(hasLinesForm(name.toStdString()), lines);
}

QTEST_APPLESS_MAIN(TestCodeLines)
#include "tst_codelines.moc"
