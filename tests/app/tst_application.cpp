// The error box for failures that handlers let through, the boundary at
// which they stop, and ending the program once the window has closed.

#include "errorboxtext.h"
#include "failureboundary.h"
#include "linkcheckerapplication.h"
#include "scriptedmodalservices.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxTextEndsWithAFullStop_data();
    void errorBoxTextEndsWithAFullStop();
    void aFailingHandlerShowsTheErrorBoxAndTheProgramGoesOn();
    void aFailureOfNoKnownKindIsShownAsUnknown();
    void closingEndsTheProgramOnlyOnceTheOutermostEventIsDone();
};

void TestApplication::errorBoxTextEndsWithAFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a letter") << "Connection Failed" << "Connection Failed.";
    QTest::newRow("a full stop") << "Done." << "Done.";
    QTest::newRow("an exclamation mark") << "The list is empty!" << "The list is empty!";
    QTest::newRow("a closing parenthesis") << "Failed (twice)" << "Failed (twice)";
    QTest::newRow("a blank") << "Cannot open file " << "Cannot open file ";
    QTest::newRow("a digit sorts after the full stop") << "Error 10061" << "Error 10061.";
    QTest::newRow("a slash sorts after the full stop") << "http://a/" << "http://a/.";
    QTest::newRow("empty") << "" << "";
}

void TestApplication::errorBoxTextEndsWithAFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(message), shown);
}

void TestApplication::aFailingHandlerShowsTheErrorBoxAndTheProgramGoesOn()
{
    // The application's last guard shows nothing here: the box comes from
    // the handler's own boundary.
    ScriptedModalServices services;
    QTest::failOnWarning(QRegularExpression(QStringLiteral("got past its handler")));
    QPushButton button(QStringLiteral("fail"));
    int clicks = 0;
    connectGuarded(&button, &QPushButton::clicked, &button, &services, [&] {
        ++clicks;
        throw std::runtime_error("Socket readln aborted");
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(services.errors,
             (QStringList{"Socket readln aborted.", "Socket readln aborted."}));
}

void TestApplication::aFailureOfNoKnownKindIsShownAsUnknown()
{
    ScriptedModalServices services;
    QVERIFY(!runGuarded(&services, [] { throw 42; }));
    QVERIFY(runGuarded(&services, [] {}));
    QCOMPARE(services.errors, QStringList{"Unknown failure."});
}

void TestApplication::closingEndsTheProgramOnlyOnceTheOutermostEventIsDone()
{
    auto *app = static_cast<LinkCheckerApplication *>(QCoreApplication::instance());
    ScriptedModalServices services;
    app->setModalServices(&services);

    // A click whose handler is still running when the window closes: the
    // program may end only after the handler's error box has been shown.
    QPushButton button(QStringLiteral("busy"));
    QSignalSpy readyToQuit(app, &LinkCheckerApplication::readyToQuit);
    int readyInsideHandler = -1;
    int readyWhileBoxOpen = -1;
    connectGuarded(&button, &QPushButton::clicked, &button, &services, [&] {
        app->quitWhenIdle();
        readyInsideHandler = readyToQuit.size();
        throw std::runtime_error("Socket readln aborted");
    });
    services.whileBoxOpen = [&] { readyWhileBoxOpen = readyToQuit.size(); };
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(readyInsideHandler, 0);
    QCOMPARE(readyWhileBoxOpen, 0);
    QCOMPARE(readyToQuit.size(), 1);
    QVERIFY(app->isQuitRequested());
    QCOMPARE(services.errors, QStringList{"Socket readln aborted."});
    app->setModalServices(nullptr);
}

int main(int argc, char *argv[])
{
    LinkCheckerApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
