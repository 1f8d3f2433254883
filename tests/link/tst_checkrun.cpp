// Loading a URL file and the check run, end to end: the real window, the real
// HTTP component and a scripted server on 127.0.0.1.

#include "formfixture.h"
#include "requestlines.h"
#include "scriptedserver.h"
#include "workingfiles.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

namespace {

QByteArray statusAnswer(const QByteArray &statusLine)
{
    return statusLine + "\r\nServer: scripted\r\n\r\n";
}

} // namespace

class TestCheckRun : public QObject
{
    Q_OBJECT

private slots:
    void loadingGivesOneRowPerNonEmptyLine_data();
    void loadingGivesOneRowPerNonEmptyLine();
    void cancellingTheDialogKeepsTheList();
    void aUrlEditedInPlaceIsWhatTheRunChecks();
    void aFileThatWontOpenLeavesTheListEmpty();
    void aRunChecksEveryRowTopToBottom_data();
    void aRunChecksEveryRowTopToBottom();
    void aSecondRunShowsTheNewImageAndKeepsTheFirstText();
    void aFailingRowEndsTheRunThere();
    void anEmptyListIsReportedAndNothingIsSent();
    void abortWhileTheHeaderIsAwaitedEndsTheRun();
    void abortWithNothingRunningDoesNothing();
    void closingTheWindowDuringARunEndsTheProgramAfterTheErrorBox();
    void aNestedRunIsRefusedWhileTheFirstGoesOn();
    void rowsRemovedDuringARunAreNeverTouched_data();
    void rowsRemovedDuringARunAreNeverTouched();
    void rowsTellAssistiveTechnologyTheirCategory();
    void aScreenReaderFindsEachRowsResultAsItsAnswerArrives();

private:
    void loadUrlFile(FormFixture &f, const QByteArray &bytes);
};

void TestCheckRun::loadUrlFile(FormFixture &f, const QByteArray &bytes)
{
    QVERIFY(f.workDir.write(QStringLiteral("urls.txt"), bytes));
    f.services.fileAnswers.enqueue(f.path(QStringLiteral("urls.txt")));
    f.click("Button3");
}

void TestCheckRun::loadingGivesOneRowPerNonEmptyLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("rows");

    const QByteArray longLine(5000, 'x');
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    QTest::newRow("only line breaks") << QByteArray("\r\n\n\r\r\n") << QByteArrayList{};
    QTest::newRow("mixed breaks and an empty line")
        << QByteArray("a\r\n\nb\rc\n") << QByteArrayList{"a", "b", "c"};
    QTest::newRow("last line without a break") << QByteArray("a\nb") << QByteArrayList{"a", "b"};
    QTest::newRow("spaces are a URL") << QByteArray("  \n a b \n")
                                      << QByteArrayList{"  ", " a b "};
    QTest::newRow("a NUL ends the text") << QByteArray("a\nb\0c\nd\n", 9) << QByteArrayList{"a", "b"};
    QTest::newRow("a long line is cut at 4096")
        << QByteArray(longLine + "\nb") << QByteArrayList{longLine.left(4096), "b"};
    QTest::newRow("bytes stay as they are")
        << QByteArray("http://h/\xe9t\xe9\nhttp://h/caf\xc3\xa9\n")
        << QByteArrayList{"http://h/\xe9t\xe9", "http://h/caf\xc3\xa9"};
}

void TestCheckRun::loadingGivesOneRowPerNonEmptyLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, rows);

    FormFixture f;
    f.form->urlList().appendRows({"left over"});
    loadUrlFile(f, file);
    QCOMPARE(f.captions(), rows);
    for (int i = 0; i < f.form->urlList().rowCount(); ++i) {
        QCOMPARE(f.form->urlList().imageIndex(i), 0);
        QVERIFY(f.form->urlList().responses(i).isEmpty());
    }
    QVERIFY(f.services.errors.isEmpty());
}

void TestCheckRun::aUrlEditedInPlaceIsWhatTheRunChecks()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/edited", statusAnswer("HTTP/1.0 200 OK"));
    server.answer("/b", statusAnswer("HTTP/1.0 404 Not Found"));

    FormFixture f;
    const QByteArray latin1 = "http://h/\xe9t\xe9";
    loadUrlFile(f, server.url("/a") + "\r\n" + server.url("/b") + "\n" + latin1 + "\n");
    auto *view = f.control<QTreeView>("ListView1");
    const auto editRow = [&](int row, const QString &typed) {
        view->setFocus();
        view->setCurrentIndex(f.form->urlList().index(row, 0));
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        if (!typed.isNull()) {
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        QTest::keyClick(editor, Qt::Key_Return);
    };
    editRow(0, QString::fromLatin1(server.url("/edited")));
    // Confirmed unchanged, a URL keeps its bytes even where they are not UTF-8.
    editRow(2, QString());
    QCOMPARE(f.captions(), (QByteArrayList{server.url("/edited"), server.url("/b"), latin1}));

    f.form->urlList().removeRow(2);
    f.click("Button2");
    QCOMPARE(requestLines(server), (QByteArrayList{"HEAD /edited HTTP/1.0", "HEAD /b HTTP/1.0"}));
    QCOMPARE(f.form->urlList().imageIndex(0), 1);
}

void TestCheckRun::cancellingTheDialogKeepsTheList()
{
    FormFixture f;
    f.form->urlList().appendRows({"a", "b"});
    f.services.fileAnswers.enqueue(std::nullopt);
    f.click("Button3");
    QCOMPARE(f.captions(), (QByteArrayList{"a", "b"}));
}

void TestCheckRun::aFileThatWontOpenLeavesTheListEmpty()
{
    FormFixture f;
    f.form->urlList().appendRows({"a", "b"});
    const QString missing = f.path(QStringLiteral("missing.txt"));
    f.services.fileAnswers.enqueue(missing);
    f.click("Button3");
    QCOMPARE(f.services.errors, QStringList{"Cannot open file " + missing + "."});
    QVERIFY(f.captions().isEmpty());
}

void TestCheckRun::aRunChecksEveryRowTopToBottom_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("image");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("200") << statusAnswer("HTTP/1.1 200 OK") << 1 << QByteArray("OK");
    QTest::newRow("404") << statusAnswer("HTTP/1.0 404 Not Found") << 2 << QByteArray("Not Found");
    QTest::newRow("403") << statusAnswer("HTTP/1.0 403 Forbidden") << 4 << QByteArray("Forbidden");
    QTest::newRow("405") << statusAnswer("HTTP/1.0 405 Method Not Allowed") << 3
                         << QByteArray("405");
    QTest::newRow("500") << statusAnswer("HTTP/1.0 500 Oops") << 4 << QByteArray("500");
    QTest::newRow("bare page") << QByteArray("<html>\r\n<p>hi</p>\r\n") << 4 << QByteArray("???");
    QTest::newRow("empty first line") << QByteArray("\r\nHTTP/1.0 200 OK\r\n\r\n") << 4
                                      << QByteArray("Error");
    QTest::newRow("LF-only header") << QByteArray("HTTP/1.0 200 OK\nServer: s\n\n") << 1
                                    << QByteArray("OK");
}

void TestCheckRun::aRunChecksEveryRowTopToBottom()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, image);
    QFETCH(QByteArray, text);

    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/first", statusAnswer("HTTP/1.0 200 OK"));
    server.answer("/probe", answer);
    server.answer("/last", statusAnswer("HTTP/1.0 404 Not Found"));

    FormFixture f;
    f.form->urlList().appendRows({server.url("/first"), server.url("/probe"), server.url("/last")});
    f.click("Button2");

    QCOMPARE(requestLines(server), (QByteArrayList{"HEAD /first HTTP/1.0", "HEAD /probe HTTP/1.0",
                                                   "HEAD /last HTTP/1.0"}));
    const UrlListModel &rows = f.form->urlList();
    QCOMPARE(rows.imageIndex(1), image);
    QCOMPARE(rows.responses(1), QByteArrayList{text});
    QCOMPARE(rows.imageIndex(0), 1);
    QCOMPARE(rows.imageIndex(2), 2);
    QCOMPARE(rows.data(rows.index(1, UrlListModel::ResponseColumn), Qt::DisplayRole).toString(),
             QString::fromLatin1(text));
    QVERIFY(f.services.errors.isEmpty());
}

void TestCheckRun::aSecondRunShowsTheNewImageAndKeepsTheFirstText()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", statusAnswer("HTTP/1.0 404 Not Found"));
    FormFixture f;
    f.form->urlList().appendRows({server.url("/a")});

    f.click("Button2");
    server.answer("/a", statusAnswer("HTTP/1.0 200 OK"));
    f.click("Button2");

    const UrlListModel &rows = f.form->urlList();
    QCOMPARE(rows.imageIndex(0), 1);
    QCOMPARE(rows.responses(0), (QByteArrayList{"Not Found", "OK"}));
    QCOMPARE(rows.data(rows.index(0, UrlListModel::ResponseColumn), Qt::DisplayRole).toString(),
             QStringLiteral("Not Found"));
    QCOMPARE(ResponseCode, QByteArray("200"));
}

void TestCheckRun::aFailingRowEndsTheRunThere()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", statusAnswer("HTTP/1.0 200 OK"));
    FormFixture f;
    UrlListModel &rows = f.form->urlList();
    rows.appendRows({server.url("/a"), "http://-nohost.invalid/", server.url("/a")});
    rows.setImageIndex(1, 2);
    rows.appendResponse(1, "Not Found");

    f.click("Button2");

    QCOMPARE(f.services.errors, QStringList{"Null Remote Address."});
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(rows.imageIndex(0), 1);
    QCOMPARE(rows.imageIndex(1), 2);
    QCOMPARE(rows.responses(1), QByteArrayList{"Not Found"});
    QCOMPARE(rows.imageIndex(2), 0);
    QVERIFY(rows.responses(2).isEmpty());
}

void TestCheckRun::anEmptyListIsReportedAndNothingIsSent()
{
    ScriptedServer server;
    QVERIFY(server.start());
    FormFixture f;
    f.click("Button2");
    QCOMPARE(f.services.messages, QStringList{"The list is empty!"});
    QVERIFY(f.services.errors.isEmpty());
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!f.workDir.exists(WorkingFiles::Header));
}

void TestCheckRun::abortWhileTheHeaderIsAwaitedEndsTheRun()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", statusAnswer("HTTP/1.0 200 OK"));
    server.stall("/slow", "HTTP/1.0 200 OK\r\n");
    FormFixture f;
    f.form->urlList().appendRows({server.url("/a"), server.url("/slow"), server.url("/a")});
    server.when(ScriptedServer::Moment::Stalled, [&] { f.click("Button8"); });

    f.click("Button2");

    QCOMPARE(f.services.errors, QStringList{"Socket readln aborted."});
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(f.form->urlList().imageIndex(0), 1);
    QCOMPARE(f.form->urlList().imageIndex(1), 0);
    QCOMPARE(f.form->urlList().imageIndex(2), 0);

    // The component works normally afterwards.
    server.release();
    server.answer("/slow", statusAnswer("HTTP/1.0 404 Not Found"));
    f.services.errors.clear();
    f.click("Button2");
    QVERIFY(f.services.errors.isEmpty());
    QCOMPARE(f.form->urlList().imageIndex(1), 2);
}

void TestCheckRun::abortWithNothingRunningDoesNothing()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", statusAnswer("HTTP/1.0 200 OK"));
    FormFixture f;
    f.form->urlList().appendRows({server.url("/a")});

    f.click("Button8");
    QVERIFY(f.services.errors.isEmpty());
    QVERIFY(f.services.messages.isEmpty());
    f.click("Button2");
    QVERIFY(f.services.errors.isEmpty());
    QCOMPARE(f.form->urlList().imageIndex(0), 1);
}

void TestCheckRun::closingTheWindowDuringARunEndsTheProgramAfterTheErrorBox()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", statusAnswer("HTTP/1.0 200 OK"));
    server.stall("/slow", "HTTP/1.0 200 OK\r\n");
    FormFixture f;
    f.form->urlList().appendRows({server.url("/slow"), server.url("/a")});

    QSignalSpy readyToQuit(FormFixture::app(), &LinkCheckerApplication::readyToQuit);
    QObject::connect(f.form.get(), &TForm1::closed, FormFixture::app(),
                     &LinkCheckerApplication::quitWhenIdle);
    int readyWhileBoxOpen = -1;
    f.services.whileBoxOpen = [&] { readyWhileBoxOpen = readyToQuit.size(); };
    server.when(ScriptedServer::Moment::Stalled, [&] { f.form->close(); });

    f.click("Button2");

    QCOMPARE(f.services.errors, QStringList{"Socket readln aborted."});
    QCOMPARE(readyWhileBoxOpen, 0);
    QCOMPARE(readyToQuit.size(), 1);
    QVERIFY(!f.form->isVisible());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(f.form->urlList().imageIndex(1), 0);
}

void TestCheckRun::aNestedRunIsRefusedWhileTheFirstGoesOn()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", statusAnswer("HTTP/1.0 200 OK"));
    server.stall("/slow", "HTTP/1.0 404 Not Found\r\n", "\r\n");
    FormFixture f;
    f.form->urlList().appendRows({server.url("/slow"), server.url("/a")});
    server.when(ScriptedServer::Moment::Stalled, [&] {
        f.click("Button2");
        server.release();
    });

    f.click("Button2");

    QCOMPARE(f.services.errors, QStringList{"Already connected."});
    QCOMPARE(requestLines(server),
             (QByteArrayList{"HEAD /slow HTTP/1.0", "HEAD /a HTTP/1.0"}));
    QCOMPARE(f.form->urlList().imageIndex(0), 2);
    QCOMPARE(f.form->urlList().imageIndex(1), 1);
    QCOMPARE(f.form->urlList().responses(0), QByteArrayList{"Not Found"});
}

void TestCheckRun::rowsRemovedDuringARunAreNeverTouched_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QByteArrayList>("rowsAfter");
    QTest::addColumn<QList<int>>("imagesAfter");
    QTest::addColumn<int>("requests");

    // The run stalls on /b, the second of /a, /b, /c, while the user acts.
    QTest::newRow("clear list") << QByteArray("clear") << QByteArrayList{} << QList<int>{} << 2;
    QTest::newRow("the row being checked deleted")
        << QByteArray("delete row 1") << QByteArrayList{"/a", "/c"} << QList<int>{1, 0} << 2;
    QTest::newRow("a row above deleted")
        << QByteArray("delete row 0") << QByteArrayList{"/b", "/c"} << QList<int>{2, 1} << 3;
    QTest::newRow("list refilled shorter")
        << QByteArray("refill") << QByteArrayList{"/z"} << QList<int>{0} << 2;
}

void TestCheckRun::rowsRemovedDuringARunAreNeverTouched()
{
    QFETCH(QByteArray, action);
    QFETCH(QByteArrayList, rowsAfter);
    QFETCH(QList<int>, imagesAfter);
    QFETCH(int, requests);

    ScriptedServer server;
    QVERIFY(server.start());
    server.answer(ScriptedServer::AnyPath, statusAnswer("HTTP/1.0 200 OK"));
    server.stall("/b", "HTTP/1.0 404 Not Found\r\n", "\r\n");
    FormFixture f;
    UrlListModel &rows = f.form->urlList();
    rows.appendRows({server.url("/a"), server.url("/b"), server.url("/c")});
    auto *view = f.control<QTreeView>("ListView1");
    server.when(ScriptedServer::Moment::Stalled, [&] {
        if (action == "clear") {
            f.click("Button16");
        } else if (action == "refill") {
            rows.clear();
            rows.appendRows({server.url("/z")});
        } else {
            const int row = action.back() - '0';
            view->setFocus();
            view->selectionModel()->select(rows.index(row, 0), QItemSelectionModel::Select
                                                                   | QItemSelectionModel::Rows);
            QTest::keyClick(view, Qt::Key_Delete);
        }
        server.release();
    });

    f.click("Button2");

    QVERIFY(f.services.errors.isEmpty());
    QByteArrayList paths;
    QList<int> images;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QByteArray caption = rows.caption(i);
        paths.append(caption.mid(caption.lastIndexOf('/')));
        images.append(rows.imageIndex(i));
    }
    QCOMPARE(paths, rowsAfter);
    QCOMPARE(images, imagesAfter);
    QCOMPARE(server.requests().size(), requests);
}

void TestCheckRun::rowsTellAssistiveTechnologyTheirCategory()
{
    FormFixture f;
    UrlListModel &rows = f.form->urlList();
    rows.appendRows({"a", "b", "c", "d", "e"});
    const QStringList expected = {"unchecked", "OK", "not found", "405", "other"};
    for (int i = 0; i < 5; ++i) {
        rows.setImageIndex(i, i);
        QCOMPARE(rows.data(rows.index(i, 0), Qt::AccessibleDescriptionRole).toString(), expected[i]);
    }
}

void TestCheckRun::aScreenReaderFindsEachRowsResultAsItsAnswerArrives()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/ok", statusAnswer("HTTP/1.0 200 OK"));
    server.answer("/missing", statusAnswer("HTTP/1.0 404 Not Found"));
    server.answer("/method", statusAnswer("HTTP/1.0 405 Method Not Allowed"));

    FormFixture f;
    UrlListModel &rows = f.form->urlList();
    rows.appendRows({server.url("/ok"), server.url("/missing"), server.url("/method")});
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(f.control("ListView1"));
    QVERIFY(view && view->tableInterface());

    // What a screen reader reading the row finds: its URL, its image, its
    // category and its response text.
    const auto readRow = [&](int row) {
        QAccessibleTableInterface *table = view->tableInterface();
        QAccessibleInterface *url = table->cellAt(row, UrlListModel::UrlColumn);
        QAccessibleInterface *response = table->cellAt(row, UrlListModel::ResponseColumn);
        return QStringList{url->text(QAccessible::Name).section('/', -1),
                           QString::number(rows.imageIndex(row)),
                           url->text(QAccessible::Description), response->text(QAccessible::Name)};
    };
    // When the answer for a row is asked for, the row above has its result.
    QList<QStringList> seen;
    server.when(ScriptedServer::Moment::Request, [&] {
        const int current = int(server.requests().size()) - 1;
        if (current > 0)
            seen.append(readRow(current - 1));
    });
    f.click("Button2");
    seen.append(readRow(2));

    QCOMPARE(seen, (QList<QStringList>{{"ok", "1", "OK", "OK"},
                                       {"missing", "2", "not found", "Not Found"},
                                       {"method", "3", "405", "405"}}));
}

KORVEL_WINDOW_TEST_MAIN(TestCheckRun)
#include "tst_checkrun.moc"
