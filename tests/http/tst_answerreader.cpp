#include "answerreader.h"
#include "headerline.h"

#include <QTest>

#include <optional>

// Reading an answer's header and body from bytes, and the rules for single
// header lines.
class TstAnswerReader : public QObject
{
    Q_OBJECT

private slots:
    void statusCodes_data();
    void statusCodes();
    void values_data();
    void values();
    void answers_data();
    void answers();
    void overlongLine();
};

void TstAnswerReader::statusCodes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("code");

    QTest::newRow("status line") << QByteArray("HTTP/1.0 200 OK\r\n") << 200;
    QTest::newRow("LF only") << QByteArray("HTTP/1.1 404 Not Found\n") << 404;
    QTest::newRow("no reason, no line end") << QByteArray("HTTP/1.0 302") << 302;
    QTest::newRow("not a number") << QByteArray("HTTP/1.0 30x Moved\r\n") << 0;
    QTest::newRow("two blanks leave the field empty") << QByteArray("HTTP/1.0  200 OK\r\n") << 0;
    QTest::newRow("content first") << QByteArray("<html>\n") << 0;
    QTest::newRow("empty line") << QByteArray("\r\n") << 0;
}

void TstAnswerReader::statusCodes()
{
    QFETCH(QByteArray, line);
    QTEST(statusCodeOf(line), "code");
}

void TstAnswerReader::values_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<std::optional<QByteArray>>("value");

    const std::optional<QByteArray> none;
    QTest::newRow("location") << QByteArray("Location: http://a/b\r\n") << QByteArray("LOCATION:")
                              << std::optional<QByteArray>("http://a/b");
    QTest::newRow("any case, value's case kept") << QByteArray("lOcAtIoN: /Mixed\n") << QByteArray("LOCATION:")
                                                 << std::optional<QByteArray>("/Mixed");
    QTest::newRow("further blanks belong to the value") << QByteArray("Location:  /x \r\n")
                                                        << QByteArray("LOCATION:")
                                                        << std::optional<QByteArray>(" /x ");
    QTest::newRow("no blank after the colon") << QByteArray("Location:/x\r\n") << QByteArray("LOCATION:") << none;
    QTest::newRow("word alone") << QByteArray("Location:\r\n") << QByteArray("LOCATION:")
                                << std::optional<QByteArray>(QByteArray());
    QTest::newRow("other header") << QByteArray("Content-Location: /x\r\n") << QByteArray("LOCATION:") << none;
    QTest::newRow("cookie") << QByteArray("Set-Cookie: id=1; path=/\r\n") << QByteArray("SET-COOKIE:")
                            << std::optional<QByteArray>("id=1; path=/");
    QTest::newRow("inner CR stays") << QByteArray("Location: /a\rb\r\n") << QByteArray("LOCATION:")
                                    << std::optional<QByteArray>("/a\rb");
}

void TstAnswerReader::values()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, keyword);
    QTEST(headerValue(line, keyword), "value");
}

void TstAnswerReader::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<std::optional<QByteArray>>("location");
    QTest::addColumn<std::optional<QByteArray>>("cookie");

    const std::optional<QByteArray> none;
    QTest::newRow("CR LF header and body")
        << QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n\r\n<p>\r\n\r\nmore") << QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n\r\n")
        << true << QByteArray("<p>\r\n\r\nmore") << 200 << none << none;
    QTest::newRow("LF only") << QByteArray("HTTP/1.0 404 No\nA: b\n\nbody\n") << QByteArray("HTTP/1.0 404 No\nA: b\n\n")
                             << true << QByteArray("body\n") << 404 << none << none;
    QTest::newRow("mixed line ends kept") << QByteArray("HTTP/1.0 200 OK\nA: b\r\n\nx")
                                          << QByteArray("HTTP/1.0 200 OK\nA: b\r\n\n") << true << QByteArray("x") << 200
                                          << none << none;
    QTest::newRow("redirect values, last wins")
        << QByteArray("HTTP/1.0 302 Found\r\nLocation: /a\r\nSet-Cookie: c=1\r\nLOCATION: /b\r\nset-cookie: c=2\r\n\r\n")
        << QByteArray("HTTP/1.0 302 Found\r\nLocation: /a\r\nSet-Cookie: c=1\r\nLOCATION: /b\r\nset-cookie: c=2\r\n\r\n")
        << true << QByteArray() << 302 << std::optional<QByteArray>("/b") << std::optional<QByteArray>("c=2");
    QTest::newRow("content first") << QByteArray("<html>\n<p>a</p>\n\n<p>b</p>")
                                   << QByteArray("<html>\n<p>a</p>\n\n") << true << QByteArray("<p>b</p>") << 0 << none
                                   << none;
    QTest::newRow("empty first line") << QByteArray("\r\nHTTP/1.0 200 OK\r\n\r\n") << QByteArray("\r\n") << true
                                      << QByteArray("HTTP/1.0 200 OK\r\n\r\n") << 0 << none << none;
    QTest::newRow("header not ended") << QByteArray("HTTP/1.0 200 OK\r\nServer: s") << QByteArray("HTTP/1.0 200 OK\r\n")
                                      << false << QByteArray() << 200 << none << none;
    QTest::newRow("blank line is not empty") << QByteArray("HTTP/1.0 200 OK\r\n \r\nX: y\r\n\r\n")
                                             << QByteArray("HTTP/1.0 200 OK\r\n \r\nX: y\r\n\r\n") << true
                                             << QByteArray() << 200 << none << none;
}

// Every answer is fed whole, in pieces of three bytes and byte by byte:
// the result must not depend on how the bytes arrive.
void TstAnswerReader::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, header);
    QFETCH(bool, ended);
    QFETCH(QByteArray, body);

    for (const qsizetype piece : {answer.size(), qsizetype(3), qsizetype(1)}) {
        AnswerReader reader;
        QByteArray gotHeader;
        QByteArray gotBody;
        int endings = 0;
        for (qsizetype at = 0; at < answer.size(); at += piece) {
            const AnswerReader::Step step = reader.feed(QByteArrayView(answer).sliced(at, qMin(piece, answer.size() - at)));
            gotHeader += step.header;
            gotBody += step.body;
            endings += step.headerEnded;
        }
        QCOMPARE(gotHeader, header);
        QCOMPARE(reader.headerEnded(), ended);
        QCOMPARE(endings, ended ? 1 : 0);
        QCOMPARE(gotBody, body);
        QTEST(reader.statusCode(), "code");
        QTEST(reader.location(), "location");
        QTEST(reader.setCookie(), "cookie");
        if (!ended)
            QCOMPARE(header + reader.finishHeader(), answer);
    }
}

// A line without end is handed on in pieces instead of growing in memory,
// and only its start is interpreted.
void TstAnswerReader::overlongLine()
{
    const QByteArray value = '/' + QByteArray(3 * AnswerReader::MaxKeptLine, 'v');
    const QByteArray line = "Location: " + value + "\r\n";
    const QByteArray answer = "HTTP/1.0 301 Moved\r\n" + line + "\r\nbody";

    AnswerReader reader;
    QByteArray gotHeader;
    qsizetype handedOnBeforeLineEnd = 0;
    const qsizetype lineEnd = answer.indexOf("\r\n\r\n");
    for (qsizetype at = 0; at < answer.size(); at += 65536) {
        const QByteArrayView chunk = QByteArrayView(answer).sliced(at, qMin<qsizetype>(65536, answer.size() - at));
        const AnswerReader::Step step = reader.feed(chunk);
        gotHeader += step.header;
        if (at + chunk.size() < lineEnd)
            handedOnBeforeLineEnd = gotHeader.size();
    }
    QCOMPARE(gotHeader, answer.first(answer.size() - 4));
    QVERIFY(handedOnBeforeLineEnd > 2 * AnswerReader::MaxKeptLine);
    QVERIFY(reader.headerEnded());
    QCOMPARE(reader.statusCode(), 301);
    QCOMPARE(reader.location(), std::optional<QByteArray>(value.first(AnswerReader::MaxKeptLine - 10)));
}

QTEST_APPLESS_MAIN(TstAnswerReader)
#include "tst_answerreader.moc"
