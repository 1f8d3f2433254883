// Hostile servers met through the real window: the check run and "Check
// response" against answers without end, a header of a million lines, every
// byte value, a server that never reads, a reset and a thousand redirects.
// While the request waits the window keeps handling the user (a timer keeps
// ticking, a click on another control takes effect at once), memory does not
// grow with the answer, and "Abort" ends what would otherwise never end.

#include "everybyte.h"
#include "formfixture.h"
#include "responsecategory.h"
#include "responsetext.h"
#include "scriptedserver.h"
#include "thttpclient.h"
#include "waitwatch.h"
#include "workingfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// How much of an endless answer arrives before the user aborts it; what a
// server sends before it stops.
constexpr qint64 AbortAfter = (qint64(8) << 20) / HostileScale;
constexpr qint64 StopAfter = (qint64(64) << 20) / HostileScale;

// Sets up `hostile` to misbehave as `kind` says, and returns the URL to probe
// and, for answers that never end by themselves, when the user aborts.
QByteArray script(ScriptedServer &hostile, const QByteArray &kind, const FormFixture &f,
                  const THttpClient &client, std::function<bool()> &abortWhen)
{
    const QByteArray line = "X-Again: 0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL\r\n";
    auto grown = [&f](const QString &file) {
        return [&f, file] { return QFileInfo(f.path(file)).size() >= AbortAfter; };
    };
    if (kind == "endless header line") {
        hostile.stream("/hostile", "HTTP/1.0 200 OK\r\nX-Long: ", "v", ScriptedServer::Endless);
        abortWhen = grown(WorkingFiles::Header);
    } else if (kind == "endless header") {
        hostile.stream("/hostile", "HTTP/1.0 200 OK\r\n", line, ScriptedServer::Endless);
        abortWhen = grown(WorkingFiles::Header);
    } else if (kind == "endless body") {
        hostile.stream("/hostile", "HTTP/1.0 200 OK\r\n\r\n", "<p>body</p>\n", ScriptedServer::Endless);
        abortWhen = grown(WorkingFiles::Body);
    } else if (kind == "never reads") {
        hostile.setOnAccept(ScriptedServer::OnAccept::NeverRead);
        // Once the request has gone and the answer has been awaited a while.
        auto since = std::make_shared<QElapsedTimer>();
        abortWhen = [&client, since] {
            if (client.stage() != ExchangeStage::ReadingHeader)
                return false;
            if (!since->isValid())
                since->start();
            return since->elapsed() >= 100;
        };
    } else if (kind == "header line the server stops at 64 MB") {
        hostile.stream("/hostile", "HTTP/1.0 200 OK\r\nX-Long: ", "v", StopAfter);
    } else if (kind == "body the server stops at 64 MB") {
        const QByteArray pattern = "<p>body</p>\n";
        hostile.stream("/hostile", "HTTP/1.0 200 OK\r\n\r\n", pattern, StopAfter / pattern.size() * pattern.size());
    } else if (kind == "header of a million lines") {
        hostile.stream("/hostile", "HTTP/1.0 200 OK\r\n", "X-Line: 0123456789abcdefghijklm\r\n", MillionLines * 32,
                       "\r\nbody");
    } else if (kind == "every byte value") {
        const QByteArray noLf = everyByte("\n");
        hostile.answer("/hostile", "HTTP/1.0 200 " + noLf + "\r\nX-Bytes: " + noLf + "\r\n\r\n" + everyByte());
    } else if (kind == "reset in the header") {
        hostile.answerThenReset("/hostile", "HTTP/1.0 404 Not Found\r\nServer: s");
    } else if (kind == "1,000 redirects") {
        for (int leg = 0; leg < 1000; ++leg) {
            hostile.answer(leg ? "/leg" + QByteArray::number(leg) : QByteArray("/hostile"),
                           "HTTP/1.0 302 Found\r\nLocation: /leg" + QByteArray::number(leg + 1) + "\r\n\r\n");
        }
        hostile.answer("/leg1000", "HTTP/1.0 200 OK\r\n\r\n");
    } else {
        qFatal("no such hostile server: %s", kind.constData());
    }
    return hostile.url("/hostile");
}

QList<int> selectedRows(const FormFixture &f)
{
    auto *view = f.control<QTreeView>("ListView1");
    QList<int> rows;
    for (int i = 0; i < f.form->urlList().rowCount(); ++i) {
        if (view->selectionModel()->isRowSelected(i))
            rows.append(i);
    }
    return rows;
}

} // namespace

class TestHostileWindow : public QObject
{
    Q_OBJECT

private slots:
    void checkRun_data();
    void checkRun();
    void checkResponse_data();
    void checkResponse();

private:
    void hostileRows();
};

// The rows the two tests share: what the server does, and how the user's
// request ends: with the abort's message, or normally with a response code.
void TestHostileWindow::hostileRows()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("error"); // the error box; empty when it ends normally
    QTest::addColumn<QByteArray>("code");

    const QString readln = QStringLiteral("Socket readln aborted.");
    QTest::newRow("endless header line, aborted") << QByteArray("endless header line") << readln << QByteArray();
    QTest::newRow("endless header, aborted") << QByteArray("endless header") << readln << QByteArray();
    QTest::newRow("endless body, aborted") << QByteArray("endless body") << "Socket capture aborted."
                                           << QByteArray();
    QTest::newRow("server never reads, aborted") << QByteArray("never reads") << readln << QByteArray();
    QTest::newRow("body the server stops at 64 MB")
        << QByteArray("body the server stops at 64 MB") << QString() << QByteArray("200");
    QTest::newRow("header of a million lines") << QByteArray("header of a million lines") << QString()
                                               << QByteArray("200");
    QTest::newRow("every byte value") << QByteArray("every byte value") << QString() << QByteArray("200");
    QTest::newRow("reset in the header") << QByteArray("reset in the header") << QString() << QByteArray("404");
    // The component follows a bounded number and shows the last answer.
    QTest::newRow("1,000 redirects") << QByteArray("1,000 redirects") << QString() << QByteArray("302");
}

void TestHostileWindow::checkRun_data()
{
    hostileRows();
    // The check run only: "Check response" shows the header in a text view,
    // and laying out a 64 MB line there takes tens of seconds.
    QTest::newRow("header line the server stops at 64 MB")
        << QByteArray("header line the server stops at 64 MB") << QString() << QByteArray("200");
}

// The probed URL is the middle row of three. While it waits the user clicks
// "Select OK", which selects the first row at once, and then, where the answer
// would never end, "Abort", which ends the run at the probed row.
void TestHostileWindow::checkRun()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, error);
    QFETCH(QByteArray, code);
    ScriptedServer fine;
    QVERIFY(fine.start());
    fine.answer("/ok", "HTTP/1.0 200 OK\r\n\r\n");
    ScriptedServer hostile;
    QVERIFY(hostile.start());
    auto http = std::make_unique<THttpClient>();
    const THttpClient &client = *http;
    FormFixture f(std::move(http));
    std::function<bool()> abortWhen;
    const QByteArray probed = script(hostile, kind, f, client, abortWhen);
    UrlListModel &rows = f.form->urlList();
    rows.appendRows({fine.url("/ok"), probed, fine.url("/ok")});

    // The user, while the probed row waits.
    auto probing = [&] { return client.isBusy() && !hostile.requests().isEmpty() && fine.requests().size() == 1; };
    bool clicked = false;
    QList<int> selectedWhileWaiting;
    bool cueMet = false; // the abort came when the answer had got that far
    QElapsedTimer waited;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!probing())
            return;
        if (!clicked) {
            clicked = true;
            waited.start();
            f.click("Button4");
            selectedWhileWaiting = selectedRows(f);
        }
        if (abortWhen && ((cueMet = abortWhen()) || waited.hasExpired(GiveUpMs))) {
            user.stop();
            f.click("Button8");
        }
    });
    user.start(2);

    WaitWatch watch(probing);
    f.click("Button2");
    watch.stop();
    user.stop();

    QCOMPARE(f.services.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(rows.imageIndex(0), 1);
    if (error.isEmpty()) {
        QCOMPARE(rows.imageIndex(1), responseCategory(code));
        QCOMPARE(rows.responses(1), QByteArrayList{responseText(code)});
        QCOMPARE(rows.imageIndex(2), 1);
        QCOMPARE(fine.requests().size(), 2);
    } else {
        // The run ended at the probed row; the row below was never asked.
        QCOMPARE(rows.imageIndex(1), 0);
        QVERIFY(rows.responses(1).isEmpty());
        QCOMPARE(rows.imageIndex(2), 0);
        QCOMPARE(fine.requests().size(), 1);
        QVERIFY(cueMet);
        // The timer kept ticking and the click took effect while it waited.
        QVERIFY(watch.ticksWhileWaiting() > 0);
        QCOMPARE(selectedWhileWaiting, QList<int>{0});
    }
    QVERIFY(!client.isBusy());
    QVERIFY2(watch.longestStandstillMs() < MaxStandstillMs,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(watch.longestStandstillMs())));

#ifdef KORVEL_UNDER_ASAN
    QSKIP("AddressSanitizer keeps freed memory: memory is not measured");
#endif
    QVERIFY2(watch.memoryGrowth() < MaxMemoryGrowth,
             qPrintable(QStringLiteral("memory grew by %1 bytes").arg(watch.memoryGrowth())));
}

void TestHostileWindow::checkResponse_data()
{
    hostileRows();
}

// "Check response" shows the probed URL's header. While it waits the user
// clears the URL list on the other page, and where the answer would never
// end, presses "Abort"; a failed request leaves the header view empty.
void TestHostileWindow::checkResponse()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, error);
    QFETCH(QByteArray, code);
    ScriptedServer hostile;
    QVERIFY(hostile.start());
    auto http = std::make_unique<THttpClient>();
    const THttpClient &client = *http;
    FormFixture f(std::move(http));
    std::function<bool()> abortWhen;
    const QByteArray probed = script(hostile, kind, f, client, abortWhen);
    f.form->urlList().appendRows({"a", "b"});
    auto *view = f.control<QPlainTextEdit>("Memo1");
    view->setPlainText(QStringLiteral("the last header shown"));
    f.control<QLineEdit>("Edit1")->setText(QString::fromLatin1(probed));

    int rowsAfterClear = -1;
    bool cueMet = false; // the abort came when the answer had got that far
    QElapsedTimer waited;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!client.isBusy())
            return;
        if (rowsAfterClear < 0) {
            waited.start();
            f.click("Button16");
            rowsAfterClear = f.form->urlList().rowCount();
        }
        if (abortWhen && ((cueMet = abortWhen()) || waited.hasExpired(GiveUpMs))) {
            user.stop();
            f.click("Button8");
        }
    });
    user.start(2);

    WaitWatch watch([&] { return client.isBusy(); });
    f.click("Button1");
    watch.stop();
    user.stop();

    QCOMPARE(f.services.errors, error.isEmpty() ? QStringList() : QStringList{error});
    if (error.isEmpty()) {
        QVERIFY2(view->toPlainText().startsWith("HTTP/1.0 " + code), qPrintable(view->toPlainText().left(80)));
    } else {
        QCOMPARE(view->toPlainText(), QString());
        QVERIFY(cueMet);
        QVERIFY(watch.ticksWhileWaiting() > 0);
        QCOMPARE(rowsAfterClear, 0);
    }
    QVERIFY(!client.isBusy());
    QVERIFY2(watch.longestStandstillMs() < MaxStandstillMs,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(watch.longestStandstillMs())));

#ifdef KORVEL_UNDER_ASAN
    QSKIP("AddressSanitizer keeps freed memory: memory is not measured");
#endif
    QVERIFY2(watch.memoryGrowth() < MaxMemoryGrowth,
             qPrintable(QStringLiteral("memory grew by %1 bytes").arg(watch.memoryGrowth())));
}

KORVEL_WINDOW_TEST_MAIN(TestHostileWindow)
#include "tst_hostilewindow.moc"
