// Harvesting links as a user does: from a page file on the "Check local page"
// tab and from a page of the scripted local server on the "Check internet
// page" tab; pruning and saving the link lists, and handing them to the check
// run.

#include "closedport.h"
#include "formfixture.h"
#include "requestlines.h"
#include "scriptedserver.h"
#include "workingfiles.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>

namespace {

// Page texts and expectations name the scripted server as "{server}"; its
// port is only known once it listens.
QByteArray withServer(QByteArray text, const ScriptedServer &server)
{
    return text.replace("{server}", server.url(""));
}

QByteArrayList withServer(QByteArrayList texts, const ScriptedServer &server)
{
    for (QByteArray &text : texts)
        text = withServer(text, server);
    return texts;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    return file.readAll();
}

// A link list's entries as harvested, bytes and all.
QByteArrayList entries(const FormFixture &f, bool localPage)
{
    const auto *list = f.control<QListView>(localPage ? "List1" : "List2");
    QByteArrayList links;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        links.append(list->model()->index(i, 0).data(Qt::UserRole).toByteArray());
    return links;
}

// The link file of a list of links: each followed by CR LF.
QByteArray linkFile(const QByteArrayList &links)
{
    QByteArray bytes;
    for (const QByteArray &link : links)
        bytes += link + "\r\n";
    return bytes;
}

QString pageInFront(const FormFixture &f)
{
    return f.control<QTabWidget>("PageControl1")->currentWidget()->objectName();
}

// Fills List1 from a page file whose name is typed into Edit2, or List2 from
// the page the scripted server answers, as the user would.
void grab(FormFixture &f, ScriptedServer &server, bool localPage, const QByteArray &page)
{
    if (localPage) {
        QVERIFY(writeTestFile(f.path(QStringLiteral("page.html")), page));
        f.control<QLineEdit>("Edit2")->setText(QStringLiteral("page.html"));
        f.click("Button9");
    } else {
        server.answer("/page", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page);
        f.control<QLineEdit>("Edit3")->setText(QString::fromLatin1(server.url("/page")));
        f.click("Button13");
    }
}

} // namespace

class TestHarvesting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Handing a link list to the URL list and the check run.
    void transferFillsTheUrlListAndChecksIt_data();
    void transferFillsTheUrlListAndChecksIt();
    void transferOfNoLinksChecksTheUrlListAsItStood_data();
    void transferOfNoLinksChecksTheUrlListAsItStood();

    // "Check local page".
    void localGrabWithAnEmptyNameDoesNothing();
    void localGrabThatCannotOpenKeepsTheLinks_data();
    void localGrabThatCannotOpenKeepsTheLinks();
    void browseSetsThePageName_data();
    void browseSetsThePageName();

    // "Check internet page".
    void webGrabScansTheFinalAnswersBody_data();
    void webGrabScansTheFinalAnswersBody();
    void failedWebGrabKeepsTheLinks_data();
    void failedWebGrabKeepsTheLinks();
    void webGrabWithAnEmptyAddressDoesNothing();

    // Both tabs: saving and pruning.
    void saveWithNoLinksOpensNoDialog_data();
    void saveWithNoLinksOpensNoDialog();
    void saveWritesTheLinkFile_data();
    void saveWritesTheLinkFile();
    void deleteKeyRemovesTheSelectedEntry_data();
    void deleteKeyRemovesTheSelectedEntry();

private:
    std::unique_ptr<ScriptedServer> server;
};

void TestHarvesting::init()
{
    server = std::make_unique<ScriptedServer>();
    QVERIFY(server->start());
}

void TestHarvesting::cleanup()
{
    server.reset();
}

void TestHarvesting::transferFillsTheUrlListAndChecksIt_data()
{
    QTest::addColumn<bool>("localPage");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("staleTransferFile");
    QTest::addColumn<QByteArrayList>("links");
    QTest::addColumn<QByteArrayList>("captions");

    const QByteArray twoLinks = "<a href=\"{server}/one\">1</a> <A HREF=\"{server}/two/\">2</a>";
    QTest::newRow("local page: a slash ends every row")
        << true << twoLinks << false << QByteArrayList{"{server}/one", "{server}/two/"}
        << QByteArrayList{"{server}/one/", "{server}/two/"};
    QTest::newRow("web page: rows as harvested")
        << false << twoLinks << false << QByteArrayList{"{server}/one", "{server}/two/"}
        << QByteArrayList{"{server}/one", "{server}/two/"};

    // The page uses LF alone; the value holds CR LF pairs, one empty piece.
    const QByteArray brokenValue = "<a href=\"{server}/a\n\n{server}/b/\">ab</a>\n";
    QTest::newRow("local page: a row per non-empty piece of a value")
        << true << brokenValue << true << QByteArrayList{"{server}/a\r\n\r\n{server}/b/"}
        << QByteArrayList{"{server}/a/", "{server}/b/"};
    QTest::newRow("web page: a row per non-empty piece of a value")
        << false << brokenValue << true << QByteArrayList{"{server}/a\r\n\r\n{server}/b/"}
        << QByteArrayList{"{server}/a", "{server}/b/"};

    const QByteArray emptyAndTwice =
        "<a href=\"\">none</a><a href=\"{server}/c\">c</a><p><a href=\"{server}/c\">c again</a>";
    QTest::newRow("local page: no row for an empty link, two for a repeated one")
        << true << emptyAndTwice << false << QByteArrayList{"", "{server}/c", "{server}/c"}
        << QByteArrayList{"{server}/c/", "{server}/c/"};
    QTest::newRow("web page: no row for an empty link, two for a repeated one")
        << false << emptyAndTwice << true << QByteArrayList{"", "{server}/c", "{server}/c"}
        << QByteArrayList{"{server}/c", "{server}/c"};
}

void TestHarvesting::transferFillsTheUrlListAndChecksIt()
{
    QFETCH(bool, localPage);
    QFETCH(QByteArray, page);
    QFETCH(bool, staleTransferFile);
    QFETCH(QByteArrayList, links);
    QFETCH(QByteArrayList, captions);
    links = withServer(links, *server);
    captions = withServer(captions, *server);

    FormFixture f;
    grab(f, *server, localPage, withServer(page, *server));
    QCOMPARE(entries(f, localPage), links);

    const QString transferFile = f.path(WorkingFiles::Transfer);
    if (staleTransferFile)
        QVERIFY(writeTestFile(transferFile, "http://127.0.0.1:1/stale\r\n"));
    const int before = server->requests().size();
    f.click(localPage ? "Button15" : "Button12");

    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(f.services.messages, QStringList());
    QCOMPARE(f.captions(), captions);
    QCOMPARE(pageInFront(f), QStringLiteral("TabSheet1"));

    // The check run went over every row, in order: the server answers 404.
    QByteArrayList heads;
    for (const QByteArray &caption : captions)
        heads.append("HEAD " + caption.mid(server->url("").size()) + " HTTP/1.0");
    QCOMPARE(requestLines(*server, before), heads);
    for (int row = 0; row < f.form->urlList().rowCount(); ++row)
        QCOMPARE(f.form->urlList().imageIndex(row), 2);

    // The transfer leaves the link list as it was.
    QCOMPARE(entries(f, localPage), links);
    if (localPage)
        QCOMPARE(readFile(transferFile), linkFile(links));
    else
        QVERIFY2(!QFile::exists(transferFile), "the web page's transfer deletes temp.txt");
}

void TestHarvesting::transferOfNoLinksChecksTheUrlListAsItStood_data()
{
    QTest::addColumn<bool>("localPage");
    QTest::addColumn<QByteArray>("urlFile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("pagesWhileBoxesOpen");
    QTest::addColumn<QByteArrayList>("requests");

    // The rows loaded from the URL file keep their captions: no slash added.
    QTest::newRow("local page, URL list with a row")
        << true << QByteArray("{server}/kept\r\n") << QStringList{"No links!"}
        << QStringList{"TabSheet3"} << QByteArrayList{"HEAD /kept HTTP/1.0"};
    QTest::newRow("web page, URL list with a row")
        << false << QByteArray("{server}/kept\r\n") << QStringList{"No links!"}
        << QStringList{"TabSheet2"} << QByteArrayList{"HEAD /kept HTTP/1.0"};
    QTest::newRow("local page, empty URL list")
        << true << QByteArray() << QStringList{"No links!", "The list is empty!"}
        << QStringList{"TabSheet3", "TabSheet1"} << QByteArrayList();
    QTest::newRow("web page, empty URL list")
        << false << QByteArray() << QStringList{"No links!", "The list is empty!"}
        << QStringList{"TabSheet2", "TabSheet1"} << QByteArrayList();
}

void TestHarvesting::transferOfNoLinksChecksTheUrlListAsItStood()
{
    QFETCH(bool, localPage);
    QFETCH(QByteArray, urlFile);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, pagesWhileBoxesOpen);
    QFETCH(QByteArrayList, requests);

    FormFixture f;
    QByteArrayList rows;
    if (!urlFile.isNull()) {
        QVERIFY(writeTestFile(f.path(QStringLiteral("urls.txt")), withServer(urlFile, *server)));
        f.services.fileAnswers.enqueue(f.path(QStringLiteral("urls.txt")));
        f.click("Button3");
        rows = f.captions();
        QCOMPARE(rows.size(), 1);
    }

    // The tab switches only once the user has closed "No links!".
    QStringList pages;
    f.services.whileBoxOpen = [&] { pages << pageInFront(f); };
    f.click(localPage ? "Button15" : "Button12");

    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(f.services.messages, messages);
    QCOMPARE(pages, pagesWhileBoxesOpen);
    QCOMPARE(pageInFront(f), QStringLiteral("TabSheet1"));
    QCOMPARE(f.captions(), rows);
    QCOMPARE(requestLines(*server), requests);
    QVERIFY(!QFile::exists(f.path(WorkingFiles::Transfer)));
}

void TestHarvesting::localGrabWithAnEmptyNameDoesNothing()
{
    FormFixture f;
    grab(f, *server, true, "<a href=\"kept\">");
    f.control<QLineEdit>("Edit2")->clear();
    f.click("Button9");
    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(f.services.messages, QStringList());
    QCOMPARE(entries(f, true), QByteArrayList{"kept"});
}

void TestHarvesting::localGrabThatCannotOpenKeepsTheLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << "missing.html" << "Cannot open file missing.html.";
    QTest::newRow("a folder") << "folder" << "Cannot open file folder.";
    // Blanks are a name, and a message ending in a blank gets no full stop.
    QTest::newRow("blanks only") << "   " << "Cannot open file    ";
}

void TestHarvesting::localGrabThatCannotOpenKeepsTheLinks()
{
    QFETCH(QString, name);
    QFETCH(QString, error);

    FormFixture f;
    QVERIFY(QDir::current().mkdir(QStringLiteral("folder")));
    grab(f, *server, true, "<a href=\"kept\"><a href=\"\">");
    f.control<QLineEdit>("Edit2")->setText(name);
    f.click("Button9");
    QCOMPARE(f.services.errors, QStringList{error});
    QCOMPARE(entries(f, true), (QByteArrayList{"kept", ""}));
}

void TestHarvesting::browseSetsThePageName_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<QByteArrayList>("links");

    QTest::newRow("confirmed") << true << "chosen.html" << QByteArrayList{"from chosen"};
    QTest::newRow("cancelled") << false << "typed.html" << QByteArrayList{"from typed"};
}

void TestHarvesting::browseSetsThePageName()
{
    QFETCH(bool, confirm);
    QFETCH(QString, edit2);
    QFETCH(QByteArrayList, links);

    FormFixture f;
    QVERIFY(writeTestFile(f.path(QStringLiteral("typed.html")), "<a href=\"from typed\">"));
    QVERIFY(writeTestFile(f.path(QStringLiteral("chosen.html")), "<a href=\"from chosen\">"));
    f.control<QLineEdit>("Edit2")->setText(QStringLiteral("typed.html"));

    const QString chosen = f.path(QStringLiteral("chosen.html"));
    f.services.fileAnswers.enqueue(confirm ? std::optional<QString>(chosen) : std::nullopt);
    f.click("Button10");
    QCOMPARE(f.services.dialogsShown.size(), 1);
    QCOMPARE(f.services.dialogsShown[0].objectName, QStringLiteral("OpenDialog2"));
    QCOMPARE(f.control<QLineEdit>("Edit2")->text(), confirm ? chosen : edit2);

    // A browsed name grabs like a typed one.
    f.click("Button9");
    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(entries(f, true), links);
}

void TestHarvesting::webGrabScansTheFinalAnswersBody_data()
{
    QTest::addColumn<QByteArrayList>("scripts"); // path, answer, path, answer...
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArrayList>("links");
    QTest::addColumn<QByteArrayList>("requests");

    QTest::newRow("page")
        << QByteArrayList{"/page", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                   "<html><a href=\"one.html\">1</a>\r\n"
                                   "<a href=\"http://127.0.0.1/two\">2</a></html>"}
        << QByteArray("/page") << QByteArrayList{"one.html", "http://127.0.0.1/two"}
        << QByteArrayList{"GET /page HTTP/1.0"};
    QTest::newRow("error status page is scanned too")
        << QByteArrayList{"/gone", "HTTP/1.0 404 Not Found\r\n\r\n"
                                   "<p>Gone. Try <a href=\"/index.html\">home</a></p>"}
        << QByteArray("/gone") << QByteArrayList{"/index.html"}
        << QByteArrayList{"GET /gone HTTP/1.0"};
    QTest::newRow("redirect yields the final page's links")
        << QByteArrayList{"/old",
                          "HTTP/1.0 301 Moved Permanently\r\nLocation: {server}/new\r\n\r\n"
                          "<a href=\"moved-notice\">here</a>",
                          "/new", "HTTP/1.0 200 OK\r\n\r\n<a href=\"new-one\"><a href=\"new-two\">"}
        << QByteArray("/old") << QByteArrayList{"new-one", "new-two"}
        << QByteArrayList{"GET /old HTTP/1.0", "GET /new HTTP/1.0"};
    QTest::newRow("body beyond its Content-Length is scanned")
        << QByteArrayList{"/short", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n"
                                    "<a href=\"first\"><a href=\"after the length\">"}
        << QByteArray("/short") << QByteArrayList{"first", "after the length"}
        << QByteArrayList{"GET /short HTTP/1.0"};
}

void TestHarvesting::webGrabScansTheFinalAnswersBody()
{
    QFETCH(QByteArrayList, scripts);
    QFETCH(QByteArray, address);
    QFETCH(QByteArrayList, links);
    QFETCH(QByteArrayList, requests);

    for (int i = 0; i + 1 < scripts.size(); i += 2)
        server->answer(scripts[i], withServer(scripts[i + 1], *server));
    FormFixture f;
    const QString typed = QString::fromLatin1(server->url(address));
    f.control<QLineEdit>("Edit3")->setText(typed);
    f.click("Button13");

    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(f.services.messages, QStringList());
    QCOMPARE(entries(f, false), links);
    QCOMPARE(requestLines(*server), requests);
    QCOMPARE(f.control<QLineEdit>("Edit3")->text(), typed);
}

void TestHarvesting::failedWebGrabKeepsTheLinks_data()
{
    QTest::addColumn<QByteArray>("address"); // "{closed}" is a port where nothing listens
    QTest::addColumn<QString>("error");

    QTest::newRow("host name that does not resolve")
        << QByteArray("http://-nohost.invalid/") << "Null Remote Address.";
    QTest::newRow("refused connection")
        << QByteArray("http://127.0.0.1:{closed}/page") << "Connection Failed.";
}

void TestHarvesting::failedWebGrabKeepsTheLinks()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, error);

    FormFixture f;
    grab(f, *server, false, "<a href=\"kept\">");
    // A body file that a grab would scan into other links: a failed grab
    // must not read it.
    QVERIFY(writeTestFile(f.path(WorkingFiles::Body), "<a href=\"not from this grab\">"));

    address.replace("{closed}", QByteArray::number(closedPort()));
    f.control<QLineEdit>("Edit3")->setText(QString::fromLatin1(address));
    f.click("Button13");
    QCOMPARE(f.services.errors, QStringList{error});
    QCOMPARE(entries(f, false), QByteArrayList{"kept"});
}

void TestHarvesting::webGrabWithAnEmptyAddressDoesNothing()
{
    FormFixture f;
    grab(f, *server, false, "<a href=\"kept\">");
    f.control<QLineEdit>("Edit3")->clear();
    f.click("Button13");
    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(f.services.messages, QStringList());
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(entries(f, false), QByteArrayList{"kept"});
}

void TestHarvesting::saveWithNoLinksOpensNoDialog_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("local page") << QByteArray("Button11");
    QTest::newRow("web page") << QByteArray("Button14");
}

void TestHarvesting::saveWithNoLinksOpensNoDialog()
{
    QFETCH(QByteArray, button);

    FormFixture f;
    f.services.fileAnswers.enqueue(f.path(QStringLiteral("links.txt")));
    f.click(button.constData());
    QCOMPARE(f.services.dialogsShown.size(), 0);
    QCOMPARE(f.services.messages, QStringList());
    QCOMPARE(f.services.errors, QStringList());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("links.txt"))));
}

void TestHarvesting::saveWritesTheLinkFile_data()
{
    QTest::addColumn<bool>("localPage");
    QTest::addColumn<QByteArray>("existing"); // null: no file before
    QTest::addColumn<bool>("confirmReplace");
    QTest::addColumn<QByteArray>("file");

    // An empty entry, one holding CR LF, and 8-bit bytes that are no UTF-8.
    const QByteArray written = "one\r\n\r\ntwo\r\nlines\r\ncaf\xE9\r\n";
    QTest::newRow("local page, new file") << true << QByteArray() << true << written;
    QTest::newRow("web page, new file") << false << QByteArray() << true << written;
    QTest::newRow("local page, existing file replaced")
        << true << QByteArray("old\r\n") << true << written;
    QTest::newRow("web page, existing file replaced")
        << false << QByteArray("old\r\n") << true << written;
    QTest::newRow("local page, existing file kept")
        << true << QByteArray("old\r\n") << false << QByteArray("old\r\n");
}

void TestHarvesting::saveWritesTheLinkFile()
{
    QFETCH(bool, localPage);
    QFETCH(QByteArray, existing);
    QFETCH(bool, confirmReplace);
    QFETCH(QByteArray, file);

    FormFixture f;
    grab(f, *server, localPage,
         "<a href=\"one\"><a href=\"\"><a href=\"two\nlines\"><a href=\"caf\xE9\">");
    const QByteArrayList links = entries(f, localPage);
    QCOMPARE(links.size(), 4);

    const QString name = f.path(QStringLiteral("links.txt"));
    if (!existing.isNull())
        QVERIFY(writeTestFile(name, existing));
    f.services.confirmReplace = confirmReplace;
    f.services.fileAnswers.enqueue(name);
    f.click(localPage ? "Button11" : "Button14");

    QCOMPARE(f.services.errors, QStringList());
    QCOMPARE(f.services.dialogsShown.size(), 1);
    QCOMPARE(f.services.dialogsShown[0].objectName, QStringLiteral("SaveDialog1"));
    QVERIFY(f.services.dialogsShown[0].confirmOverwrite);
    QCOMPARE(f.services.replaceQuestions, existing.isNull() ? QStringList() : QStringList{name});
    QCOMPARE(readFile(name), file);
    QCOMPARE(entries(f, localPage), links);
}

void TestHarvesting::deleteKeyRemovesTheSelectedEntry_data()
{
    QTest::addColumn<bool>("localPage");
    QTest::addColumn<int>("selected"); // -1: nothing selected
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QByteArrayList>("left");

    const QByteArrayList all{"a", "b", "c"};
    QTest::newRow("local page, Delete") << true << 1 << int(Qt::Key_Delete)
                                        << Qt::KeyboardModifiers() << QByteArrayList{"a", "c"};
    QTest::newRow("local page, Shift+Delete")
        << true << 2 << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << QByteArrayList{"a", "b"};
    QTest::newRow("local page, nothing selected")
        << true << -1 << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << all;
    QTest::newRow("local page, another key")
        << true << 1 << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << all;
    QTest::newRow("web page, Delete") << false << 0 << int(Qt::Key_Delete)
                                      << Qt::KeyboardModifiers() << QByteArrayList{"b", "c"};
    QTest::newRow("web page, Ctrl+Delete")
        << false << 1 << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier)
        << QByteArrayList{"a", "c"};
    // Removing an entry moves the current mark to a neighbour; the neighbour
    // was not selected and stays.
    QTest::newRow("web page, Delete on the last entry")
        << false << 2 << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << QByteArrayList{"a", "b"};
    QTest::newRow("web page, nothing selected")
        << false << -1 << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << all;
}

void TestHarvesting::deleteKeyRemovesTheSelectedEntry()
{
    QFETCH(bool, localPage);
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QByteArrayList, left);

    FormFixture f;
    grab(f, *server, localPage, "<a href=\"a\"><a href=\"b\"><a href=\"c\">");
    auto *list = f.control<QListView>(localPage ? "List1" : "List2");
    QCOMPARE(list->model()->rowCount(), 3);
    list->setFocus();
    if (selected >= 0)
        list->setCurrentIndex(list->model()->index(selected, 0));
    else
        list->clearSelection();
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), selected >= 0 ? 1 : 0);

    QTest::keyClick(list, Qt::Key(key), modifiers);
    QCOMPARE(entries(f, localPage), left);
    QCOMPARE(f.services.errors, QStringList());
}

KORVEL_WINDOW_TEST_MAIN(TestHarvesting)
#include "tst_harvesting.moc"
