// The "Check response" and "Check options" pages as a user meets them: the
// raw header that the scripted local server sends back for a HEAD or an
// OPTIONS request, shown line by line.

#include "closedport.h"
#include "formfixture.h"
#include "scriptedserver.h"
#include "workingfiles.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Addresses name the scripted server as "{server}" and a port where nothing
// listens as "{closed}"; request lines name the page's method as "{method}".
QByteArray expand(QByteArray text, const ScriptedServer &server, const QByteArray &method)
{
    return text.replace("{server}", server.url(""))
        .replace("{closed}", QByteArray::number(closedPort()))
        .replace("{method}", method);
}

} // namespace

class TestHeaderViews : public QObject
{
    Q_OBJECT

private slots:
    void viewShowsTheRawHeader_data();
    void viewShowsTheRawHeader();
    void aHugeHeaderShowsItsStartAndWhereTheRestIs();
};

void TestHeaderViews::viewShowsTheRawHeader_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("earlierSuccess"); // a press that filled the view before
    QTest::addColumn<QByteArrayList>("scripts"); // path, answer, path, answer...
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QStringList>("errors");

    struct Case
    {
        const char *name;
        bool earlierSuccess;
        QByteArrayList scripts;
        QByteArray address;
        QString shown;
        QByteArrayList requests;
        QStringList errors;
    };
    // The server's own wording, case, spacing and order; the body never shows.
    const QList<Case> cases = {
        {"header lines up to the empty line",
         false,
         {"/dir/page?q=1", "HTTP/1.0 200 OK\r\nServer: Scripted/1.0\r\nx-lower:  two  spaces\r\n"
                           "Allow: GET, HEAD, OPTIONS\r\n\r\n<html>body</html>\r\n"},
         "{server}/dir/page?q=1",
         "HTTP/1.0 200 OK\nServer: Scripted/1.0\nx-lower:  two  spaces\n"
         "Allow: GET, HEAD, OPTIONS\n",
         {"{method} /dir/page?q=1 HTTP/1.0"},
         {}},
        {"header with LF alone",
         false,
         {"/lf", "HTTP/1.1 200 OK\nDate: today\n\nbody\n"},
         "{server}/lf",
         "HTTP/1.1 200 OK\nDate: today\n",
         {"{method} /lf HTTP/1.0"},
         {}},
        {"404 is no failure",
         false,
         {"/gone", "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<h1>Gone</h1>"},
         "{server}/gone",
         "HTTP/1.0 404 Not Found\nContent-Type: text/html\n",
         {"{method} /gone HTTP/1.0"},
         {}},
        {"redirect shows the final answer",
         false,
         {"/old", "HTTP/1.0 301 Moved Permanently\r\nLocation: {server}/new\r\n\r\nmoved",
          "/new", "HTTP/1.0 200 OK\r\nX-Final: yes\r\n\r\nnew page"},
         "{server}/old",
         "HTTP/1.0 200 OK\nX-Final: yes\n",
         {"{method} /old HTTP/1.0", "GET /new HTTP/1.0"},
         {}},
        {"answer without a status line",
         false,
         {"/raw", "<html>\r\n<body>\r\n\r\nrest"},
         "{server}/raw",
         "<html>\n<body>\n",
         {"{method} /raw HTTP/1.0"},
         {}},
        {"host name that does not resolve",
         true,
         {},
         "http://-nohost.invalid/",
         "",
         {},
         {"Null Remote Address."}},
        {"refused connection", true, {}, "http://127.0.0.1:{closed}/", "", {}, {"Connection Failed."}},
        {"empty URL", true, {}, "", "", {}, {"Empty URL."}},
    };

    struct Page
    {
        const char *name, *button, *edit, *view, *method;
    };
    const Page pages[] = {{"response", "Button1", "Edit1", "Memo1", "HEAD"},
                          {"options", "Button17", "Edit4", "Memo7", "OPTIONS"}};
    for (const Page &page : pages) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", page.name, c.name)
                << QByteArray(page.button) << QByteArray(page.edit) << QByteArray(page.view)
                << QByteArray(page.method) << c.earlierSuccess << c.scripts << c.address << c.shown
                << c.requests << c.errors;
        }
    }
}

void TestHeaderViews::viewShowsTheRawHeader()
{
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, edit);
    QFETCH(QByteArray, view);
    QFETCH(QByteArray, method);
    QFETCH(bool, earlierSuccess);
    QFETCH(QByteArrayList, scripts);
    QFETCH(QByteArray, address);
    QFETCH(QString, shown);
    QFETCH(QByteArrayList, requests);
    QFETCH(QStringList, errors);

    ScriptedServer server;
    QVERIFY(server.start());
    for (int i = 0; i + 1 < scripts.size(); i += 2)
        server.answer(scripts[i], expand(scripts[i + 1], server, method));
    FormFixture f;
    auto *urlBox = f.control<QLineEdit>(edit.constData());
    auto *memo = f.control<QPlainTextEdit>(view.constData());

    if (earlierSuccess) {
        server.answer("/earlier", "HTTP/1.0 200 OK\r\nX-Earlier: yes\r\n\r\n");
        urlBox->setText(QString::fromLatin1(server.url("/earlier")));
        f.click(button.constData());
        QCOMPARE(memo->toPlainText(), QStringLiteral("HTTP/1.0 200 OK\nX-Earlier: yes\n"));
    }
    // What the user typed into the view is gone at the next press.
    memo->setPlainText(QStringLiteral("typed by the user"));
    const int before = server.requests().size();

    urlBox->setText(QString::fromLatin1(expand(address, server, method)));
    f.click(button.constData());

    QCOMPARE(f.services.errors, errors);
    QCOMPARE(f.services.messages, QStringList());
    QCOMPARE(memo->toPlainText(), shown);
    QByteArrayList sent;
    const QList<QByteArray> all = server.requests();
    for (int i = before; i < all.size(); ++i)
        sent.append(all[i].left(all[i].indexOf("\r\n")));
    for (QByteArray &line : requests)
        line = expand(line, server, method);
    QCOMPARE(sent, requests);
}

void TestHeaderViews::aHugeHeaderShowsItsStartAndWhereTheRestIs()
{
    // Megabytes of header lines would freeze the view while it lays them
    // out; it shows the start and names the file that holds the rest.
    QByteArray header = "HTTP/1.0 200 OK\r\n";
    while (header.size() < 4 * 1024 * 1024)
        header += "X-Filler: " + QByteArray(100, 'x') + "\r\n";
    header += "\r\n";
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/huge", header);
    FormFixture f;
    f.control<QLineEdit>("Edit1")->setText(QString::fromLatin1(server.url("/huge")));

    f.click("Button1");

    QVERIFY(f.services.errors.isEmpty());
    QCOMPARE(f.workDir.read(WorkingFiles::Header), header);
    const QString shown = f.control<QPlainTextEdit>("Memo1")->toPlainText();
    QVERIFY(shown.startsWith(QStringLiteral("HTTP/1.0 200 OK\nX-Filler: xxx")));
    QVERIFY(shown.size() < 300 * 1024);
    QVERIFY(shown.endsWith(
        QStringLiteral("(%1 bytes in all: the rest is in %2)").arg(header.size()).arg(WorkingFiles::Header)));
}

KORVEL_WINDOW_TEST_MAIN(TestHeaderViews)
#include "tst_headerviews.moc"
