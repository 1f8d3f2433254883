// Why a result is broken, in the words the run's summary counts it by: the
// engine's details and libcurl's texts as they come, an answer's status.
#include "core/brokenreason.h"

#include <QTest>

class TstBrokenReason : public QObject
{
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
};

void TstBrokenReason::reasons_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("reason");

    QTest::newRow("an answer") << 404 << "" << "404";
    QTest::newRow("an answer after retries") << 503 << "still 503 after 2 retries" << "503";
    QTest::newRow("a blocked answer") << 999 << "999: the site refuses robots" << "999";
    QTest::newRow("Cloudflare's challenge") << 403 << "Cloudflare challenge: a 403 with cf-mitigated: challenge"
                                            << "Cloudflare challenge";
    QTest::newRow("a permanent redirect under --redirects fail")
        << 200 << "permanent redirect to https://a.test/new" << "permanent redirect";
    QTest::newRow("a missing fragment on a fine page") << 200 << "fragment #intro not found" << "fragment not found";
    QTest::newRow("a missing fragment of a local file") << 0 << "fragment #caf\u00e9 not found" << "fragment not found";
    QTest::newRow("no such file") << 0 << "no such file" << "no such file";
    QTest::newRow("a missing fragment with a close match") << 0
        << "fragment #instalation not found; did you mean `#installation`?" << "fragment not found";
    QTest::newRow("no such file with a close match") << 0 << "no such file; did you mean `guide.md`?"
                                                     << "no such file";
    QTest::newRow("no such host") << 0 << "Could not resolve host: -nohost.invalid" << "could not resolve host";
    QTest::newRow("no such proxy") << 0 << "Could not resolve proxy: -proxy.invalid" << "could not resolve proxy";
    QTest::newRow("a timeout, ours") << 0 << "timed out after 20 s connecting" << "timeout";
    QTest::newRow("a timeout, curl's") << 0 << "Operation timed out after 20000 milliseconds with 0 bytes received"
                                       << "timeout";
    QTest::newRow("refused") << 0 << "Failed to connect to 127.0.0.3 port 9: Connection refused"
                             << "connection refused";
    QTest::newRow("refused in another language") << 0 << "Failed to connect to 127.0.0.3 port 9: Connexion refus\u00e9e"
                                                 << "could not connect";
    QTest::newRow("unreachable") << 0 << "Failed to connect to 127.0.0.3 port 9: No route to host"
                                 << "could not connect";
    QTest::newRow("reset") << 0 << "Recv failure: Connection reset by peer" << "connection reset";
    QTest::newRow("broken off") << 0 << "Send failure: Broken pipe" << "connection broken";
    QTest::newRow("TLS") << 0 << "TLS handshake failed: SSL certificate problem: unable to get local issuer certificate"
                         << "TLS handshake failed";
    QTest::newRow("closed, ours") << 0 << "the server closed the connection without answering"
                                  << "closed without answering";
    QTest::newRow("closed, curl's") << 0 << "Empty reply from server" << "closed without answering";
    QTest::newRow("a redirect loop") << 301 << "redirect loop back to http://h/a" << "redirect loop";
    QTest::newRow("too many redirects") << 302 << "more than 20 redirects" << "too many redirects";
    QTest::newRow("a redirect elsewhere") << 301 << "redirect to ftp://h/ cannot be followed"
                                          << "redirect not followed";
    QTest::newRow("a long header") << 0 << "answer header longer than 65536 bytes" << "answer header too long";
    QTest::newRow("no status line") << 0 << "the answer has no status line" << "no status line";
    QTest::newRow("invalid") << 0 << "invalid URL" << "invalid URL";
    QTest::newRow("remapped to nothing") << 0 << "--remap '^x y' made it y, which has no scheme"
                                         << "invalid URL after --remap";
    QTest::newRow("another of curl's, to its colon") << 0 << "Failure when receiving data from the peer: x"
                                                     << "failure when receiving data from the peer";
    QTest::newRow("an acronym keeps its capitals") << 0 << "SSL peer certificate was not OK"
                                                   << "SSL peer certificate was not OK";
    QTest::newRow("a document found but not opened") << 0 << "cannot open sub/b.md: permission denied"
                                                     << "cannot open";
    QTest::newRow("a document found but not read") << 0 << "cannot read sub/b.md: it is a folder" << "cannot read";
    QTest::newRow("nothing said") << 0 << "" << "no answer";
}

void TstBrokenReason::reasons()
{
    QFETCH(int, status);
    QFETCH(QString, detail);
    QFETCH(QString, reason);
    CheckResult result;
    result.verdict = CheckResult::Verdict::Broken;
    result.status = status;
    result.detail = detail;
    QCOMPARE(brokenReason(result), reason);
}

QTEST_APPLESS_MAIN(TstBrokenReason)
#include "tst_brokenreason.moc"
