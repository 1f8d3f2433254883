// The main window as a user first meets it: pages, controls and their places,
// resizing, the About page's links, and closing.

#include "formfixture.h"
#include "korvelversion.h"
#include "recordinghttp.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

class TestTForm1 : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheAboutPageInFront();
    void controlsStandAtTheirDesignedPlaces_data();
    void controlsStandAtTheirDesignedPlaces();
    void resizingKeepsTheAnchors_data();
    void resizingKeepsTheAnchors();
    void statusBarShowsMakerAndSite();
    void aboutLinksOpenTheMakersPages();
    void aboutTextsCannotBeChanged();
    void everyInputHasAnAccessibleName();
    void assistiveTechnologySeesAWindow();
    void tabOrderFollowsEachPage_data();
    void tabOrderFollowsEachPage();
    void fileDialogsCarryTheirSettings();
    void closingAbortsThenDisconnects();
    void aFailingDisconnectKeepsTheWindowOpen();
    void aFailingHandlerShowsTheErrorBoxAndTheWindowGoesOn_data();
    void aFailingHandlerShowsTheErrorBoxAndTheWindowGoesOn();

private:
    void showPageOf(FormFixture &f, QWidget *control);
};

void TestTForm1::showPageOf(FormFixture &f, QWidget *control)
{
    auto *pages = f.control<QTabWidget>("PageControl1");
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(control))
            pages->setCurrentIndex(i);
    }
}

void TestTForm1::startsWithTheAboutPageInFront()
{
    FormFixture f;
    QCOMPARE(f.form->windowTitle(), QStringLiteral("Korvel Link Checker"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Korvel Link Checker"));

    auto *pages = f.control<QTabWidget>("PageControl1");
    const QStringList expected = {"TabSheet1", "Check links",      "TabSheet2", "Check internet page",
                                  "TabSheet3", "Check local page", "TabSheet4", "Check response",
                                  "TabSheet6", "Check options",    "TabSheet5", "About"};
    QStringList actual;
    for (int i = 0; i < pages->count(); ++i)
        actual << pages->widget(i)->objectName() << pages->tabText(i);
    QCOMPARE(actual, expected);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet5"));

    // The title line and the application carry the one version project() gives.
    QCOMPARE(f.control<QLabel>("Label3")->text(), QStringLiteral("Korvel Link Checker " KORVEL_VERSION));
    QCOMPARE(ProgramVersion, QStringLiteral(KORVEL_VERSION));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KORVEL_VERSION));
    QVERIFY(VersionPageURL.endsWith(QStringLiteral(".example/sw/en/lc.php")));

    // The pages come out at the designed 615 x 368.
    QCOMPARE(f.control("TabSheet5")->size(), QSize(615, 368));
}

void TestTForm1::controlsStandAtTheirDesignedPlaces_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, QRect place, const char *text = "") {
        QTest::newRow(name) << QByteArray(name) << place << QString::fromLatin1(text);
    };
    row("ListView1", {0, 73, 615, 192});
    row("Panel1", {0, 0, 615, 73});
    row("Button3", {8, 24, 225, 25}, "Open text file with URLs");
    row("Button8", {440, 24, 75, 25}, "Abort");
    row("Panel2", {0, 265, 615, 103});
    row("Button2", {374, 14, 147, 25}, "Check above URLs");
    row("Button7", {360, 62, 113, 25}, "Select Forbidden");
    row("Button6", {278, 62, 75, 25}, "Select 404");
    row("Button5", {198, 62, 75, 25}, "Select ?");
    row("Button4", {120, 62, 75, 25}, "Select OK");
    row("Button16", {16, 62, 75, 25}, "Clear list");
    row("Button18", {496, 62, 113, 25}, "Save selected");
    row("Panel4", {0, 0, 615, 121});
    row("Edit3", {24, 24, 449, 24}, "http://");
    row("Button13", {24, 56, 265, 25}, "Grab all links from the above location");
    row("Button14", {304, 56, 169, 25}, "Save the links to a file");
    row("Button12", {304, 88, 169, 25}, "Check these links");
    row("List2", {0, 121, 615, 247});
    row("List1", {0, 121, 615, 247});
    row("Panel3", {0, 0, 615, 121});
    row("Edit2", {24, 24, 361, 24}, "");
    row("Button10", {398, 24, 75, 25}, "Browse");
    row("Button9", {24, 56, 265, 25}, "Grab all links from the above page");
    row("Button11", {304, 56, 169, 25}, "Save the links to a file");
    row("Button15", {304, 88, 169, 25}, "Check these links");
    row("Edit1", {8, 24, 369, 24}, "http://");
    row("Memo1", {0, 73, 615, 295});
    row("Button1", {392, 24, 121, 25}, "Check response");
    row("Edit4", {8, 24, 369, 24}, "http://");
    row("Button17", {392, 24, 121, 25}, "Check options");
    row("Memo7", {0, 73, 615, 295});
    row("Image2", {22, 16, 152, 80});
    row("Memo5", {206, 72, 299, 41});
    row("Memo6", {22, 136, 481, 137});
}

void TestTForm1::controlsStandAtTheirDesignedPlaces()
{
    QFETCH(QByteArray, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    FormFixture f;
    QWidget *control = f.control(name.constData());
    showPageOf(f, control);
    QCOMPARE(control->geometry(), place);
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), text);
    if (auto *line = qobject_cast<QLineEdit *>(control))
        QCOMPARE(line->text(), text);
}

void TestTForm1::resizingKeepsTheAnchors_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QRect>("place");

    // The window made 100 pixels wider and 50 taller.
    QTest::newRow("URL list fills") << QByteArray("ListView1") << QRect(0, 73, 715, 242);
    QTest::newRow("top panel widens") << QByteArray("Panel1") << QRect(0, 0, 715, 73);
    QTest::newRow("bottom panel moves down") << QByteArray("Panel2") << QRect(0, 315, 715, 103);
    QTest::newRow("check button follows the right edge")
        << QByteArray("Button2") << QRect(474, 14, 147, 25);
    QTest::newRow("select button follows the right edge")
        << QByteArray("Button4") << QRect(220, 62, 75, 25);
    QTest::newRow("clear list stays") << QByteArray("Button16") << QRect(16, 62, 75, 25);
    QTest::newRow("save selected stays") << QByteArray("Button18") << QRect(496, 62, 113, 25);
    QTest::newRow("web links fill") << QByteArray("List2") << QRect(0, 121, 715, 297);
    QTest::newRow("local links fill") << QByteArray("List1") << QRect(0, 121, 715, 297);
    QTest::newRow("response view keeps its height at the bottom")
        << QByteArray("Memo1") << QRect(0, 123, 715, 295);
    QTest::newRow("options view keeps its height at the bottom")
        << QByteArray("Memo7") << QRect(0, 123, 715, 295);
    QTest::newRow("edit stays") << QByteArray("Edit1") << QRect(8, 24, 369, 24);
}

void TestTForm1::resizingKeepsTheAnchors()
{
    QFETCH(QByteArray, name);
    QFETCH(QRect, place);

    FormFixture f;
    QWidget *control = f.control(name.constData());
    showPageOf(f, control);
    f.form->resize(f.form->size() + QSize(100, 50));
    QCOMPARE(control->geometry(), place);
}

void TestTForm1::statusBarShowsMakerAndSite()
{
    FormFixture f;
    auto *bar = f.control<QStatusBar>("StatusBar1");
    QCOMPARE(bar->height(), 19);
    const QList<QLabel *> panels = bar->findChildren<QLabel *>();
    QCOMPARE(panels.size(), 3);
    QCOMPARE(panels[0]->width(), 200);
    QCOMPARE(panels[1]->width(), 250);
    QCOMPARE(panels[2]->width(), 50);
    QCOMPARE(panels[0]->text(), f.control<QLabel>("Label4")->text());
    QVERIFY(panels[1]->text().contains(QStringLiteral(".example")));
    QVERIFY(panels[2]->text().isEmpty());
}

void TestTForm1::aboutLinksOpenTheMakersPages()
{
    FormFixture f;
    const QString site = f.control<QStatusBar>("StatusBar1")->findChildren<QLabel *>()[1]->text();
    QVERIFY(f.control<QPlainTextEdit>("Memo5")->toPlainText().endsWith(site));

    QTest::mouseClick(f.control("HotLabel1"), Qt::LeftButton);
    QCOMPARE(f.services.openedUrls, QStringList{VersionPageURL});

    f.services.openedUrls.clear();
    QTest::mouseClick(f.control("Image2"), Qt::LeftButton);
    QCOMPARE(f.services.openedUrls, QStringList{site});

    f.services.openedUrls.clear();
    auto *panel = f.control<QStatusBar>("StatusBar1")->findChildren<QLabel *>()[2];
    QTest::mouseClick(panel, Qt::LeftButton);
    QVERIFY2(f.services.openedUrls.isEmpty(), "a single click on the status bar opens nothing");
    QTest::mouseDClick(panel, Qt::LeftButton);
    QCOMPARE(f.services.openedUrls, QStringList{site});

    // Nothing else changes: no page switch, no error.
    QCOMPARE(f.control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("TabSheet5"));
    QVERIFY(f.services.errors.isEmpty());
}

void TestTForm1::aboutTextsCannotBeChanged()
{
    FormFixture f;
    for (const char *name : {"Memo5", "Memo6"}) {
        auto *memo = f.control<QPlainTextEdit>(name);
        const QString before = memo->toPlainText();
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("typed"));
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->toPlainText(), before);
    }
    QCOMPARE(f.control<QPlainTextEdit>("Memo6")->document()->blockCount(), 6);
}

void TestTForm1::everyInputHasAnAccessibleName()
{
    FormFixture f;
    QStringList unnamed;
    const auto check = [&](QWidget *w) {
        if (w->accessibleName().isEmpty())
            unnamed << w->objectName();
    };
    for (auto *w : f.form->findChildren<QLineEdit *>())
        check(w);
    for (auto *w : f.form->findChildren<QAbstractItemView *>()) {
        if (!qobject_cast<QHeaderView *>(w))
            check(w);
    }
    for (auto *w : f.form->findChildren<QPlainTextEdit *>())
        check(w);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

    // Keyboard users reach every button and the link label.
    for (auto *button : f.form->findChildren<QPushButton *>())
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
    auto *link = f.control("HotLabel1");
    QVERIFY(link->focusPolicy() & Qt::TabFocus);
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Space);
    QCOMPARE(f.services.openedUrls, QStringList{VersionPageURL});
}

void TestTForm1::assistiveTechnologySeesAWindow()
{
    FormFixture f;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.form.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Korvel Link Checker"));
    QCOMPARE(window->object(), f.form.get());

    // The pages and the controls of the page in front stay reachable from the
    // window, each with its role and name.
    f.control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QSet<QPair<int, QString>> reachable;
    QList<QAccessibleInterface *> pending{window};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeLast();
        reachable.insert({int(node->role()), node->text(QAccessible::Name)});
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface *child = node->child(i))
                pending.append(child);
        }
    }
    const QList<QPair<QAccessible::Role, QString>> expected = {
        {QAccessible::PageTab, "Check links"},
        {QAccessible::PageTab, "About"},
        {QAccessible::PushButton, "Check above URLs"},
        {QAccessible::Tree, "URL list"},
        {QAccessible::List, "Links of the local page"},
        {QAccessible::EditableText, "Address of the web page"},
        {QAccessible::StatusBar, ""},
    };
    for (const auto &[role, name] : expected)
        QVERIFY2(reachable.contains({int(role), name}), qPrintable(name));
}

void TestTForm1::tabOrderFollowsEachPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("Check links") << QByteArray("TabSheet1")
                                 << QStringList{"ListView1", "Button3",  "Button8", "Button2",
                                                "Button7",   "Button6",  "Button5", "Button4",
                                                "Button16",  "Button18"};
    QTest::newRow("Check internet page")
        << QByteArray("TabSheet2") << QStringList{"Edit3", "Button13", "Button14", "Button12", "List2"};
    QTest::newRow("Check local page") << QByteArray("TabSheet3")
                                      << QStringList{"List1", "Edit2", "Button10", "Button9",
                                                     "Button11", "Button15"};
    QTest::newRow("Check response") << QByteArray("TabSheet4")
                                    << QStringList{"Edit1", "Memo1", "Button1"};
    QTest::newRow("Check options") << QByteArray("TabSheet6")
                                   << QStringList{"Edit4", "Button17", "Memo7"};
}

void TestTForm1::tabOrderFollowsEachPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, order);

    FormFixture f;
    QWidget *sheet = f.control(page.constData());
    QStringList actual;
    for (QWidget *w = sheet->nextInFocusChain(); w != sheet && sheet->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            actual << w->objectName();
    }
    QCOMPARE(actual, order);
}

void TestTForm1::fileDialogsCarryTheirSettings()
{
    FormFixture f;
    for (int i = 0; i < 3; ++i)
        f.services.fileAnswers.enqueue(std::nullopt);
    f.form->Button3Click();
    f.form->Button10Click();
    f.form->Button18Click();
    QCOMPARE(f.services.dialogsShown.size(), 3);

    const FileDialogSettings &urls = f.services.dialogsShown[0];
    QCOMPARE(urls.objectName, QStringLiteral("OpenDialog1"));
    QCOMPARE(urls.kind, FileDialogSettings::Kind::Open);
    QCOMPARE(urls.nameFilters, (QStringList{"*.txt (*.txt)", "*.* (*)"}));
    QCOMPARE(urls.defaultSuffix, QStringLiteral("txt"));

    const FileDialogSettings &page = f.services.dialogsShown[1];
    QCOMPARE(page.objectName, QStringLiteral("OpenDialog2"));
    QCOMPARE(page.nameFilters, QStringList{"*.html (*.html)"});
    QCOMPARE(page.defaultSuffix, QStringLiteral("html"));

    const FileDialogSettings &selected = f.services.dialogsShown[2];
    QCOMPARE(selected.objectName, QStringLiteral("SaveDialog2"));
    QCOMPARE(selected.kind, FileDialogSettings::Kind::Save);
    QCOMPARE(selected.nameFilters, QStringList{"*.txt (*.txt)"});
    QVERIFY(!selected.confirmOverwrite);

    // A name typed without an extension gets the default one.
    QCOMPARE(selected.withDefaultSuffix(QStringLiteral("/tmp/chosen")),
             QStringLiteral("/tmp/chosen.txt"));
    QCOMPARE(selected.withDefaultSuffix(QStringLiteral("/tmp/chosen.lst")),
             QStringLiteral("/tmp/chosen.lst"));
}

void TestTForm1::closingAbortsThenDisconnects()
{
    auto http = std::make_unique<RecordingHttp>();
    RecordingHttp *calls = http.get();
    FormFixture f(std::move(http));
    QSignalSpy closed(f.form.get(), &TForm1::closed);

    QVERIFY(f.form->close());
    QCOMPARE(calls->calls, (QStringList{"abort", "disconnect"}));
    QCOMPARE(closed.size(), 1);
    QVERIFY(f.services.errors.isEmpty());
    QVERIFY(f.services.messages.isEmpty());
}

void TestTForm1::aFailingDisconnectKeepsTheWindowOpen()
{
    auto http = std::make_unique<RecordingHttp>();
    http->failDisconnectWith = QStringLiteral("10038: socket refused to close");
    RecordingHttp *calls = http.get();
    FormFixture f(std::move(http));
    QSignalSpy closed(f.form.get(), &TForm1::closed);

    QVERIFY(!f.form->close());
    QVERIFY(f.form->isVisible());
    QCOMPARE(closed.size(), 0);
    QCOMPARE(f.services.errors, QStringList{"10038: socket refused to close."});

    // The program goes on: once the socket closes, so does the window.
    calls->failDisconnectWith.clear();
    QVERIFY(f.form->close());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(f.services.errors.size(), 1);
}

// A failure from a clicked button and one from an event filter (the status
// bar's double-click) end in the error box at their handler, and the window
// goes on handling the user.
void TestTForm1::aFailingHandlerShowsTheErrorBoxAndTheWindowGoesOn_data()
{
    QTest::addColumn<bool>("fromEventFilter");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a click") << false << "Connection Failed.";
    QTest::newRow("an event filter") << true << "No browser.";
}

void TestTForm1::aFailingHandlerShowsTheErrorBoxAndTheWindowGoesOn()
{
    QFETCH(bool, fromEventFilter);
    QFETCH(QString, shown);

    auto http = std::make_unique<RecordingHttp>();
    RecordingHttp *calls = http.get();
    FormFixture f(std::move(http));
    if (fromEventFilter) {
        f.services.failOpenUrlWith = QStringLiteral("No browser");
        QTest::mouseDClick(f.control<QStatusBar>("StatusBar1")->findChildren<QLabel *>()[0],
                           Qt::LeftButton);
    } else {
        calls->failRequestsWith = QStringLiteral("Connection Failed");
        f.control<QLineEdit>("Edit1")->setText(QStringLiteral("http://127.0.0.2/"));
        f.click("Button1");
    }
    QCOMPARE(f.services.errors, QStringList{shown});

    calls->failRequestsWith.clear();
    f.services.failOpenUrlWith.clear();
    QVERIFY(f.form->isVisible());
    f.click("HotLabel1");
    QCOMPARE(f.services.openedUrls, QStringList{VersionPageURL});
    QCOMPARE(f.services.errors.size(), 1);
}

KORVEL_WINDOW_TEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
