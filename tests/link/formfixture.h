#pragma once

#include "linkcheckerapplication.h"
#include "scriptedmodalservices.h"
#include "temporaryworkdir.h"
#include "tform1.h"
#include "urllistmodel.h"

#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <memory>

// A real main window, shown headless, with a scripted user at every dialog
// and a fresh temporary folder as the working directory (where the window's
// working files go).
struct FormFixture
{
    explicit FormFixture(std::unique_ptr<HttpComponent> http = nullptr)
    {
        // A failure that gets past its handler into Qt's frames fails the test,
        // even though the application's last guard still shows it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("got past its handler")));
        app()->setModalServices(&services);
        form = std::make_unique<TForm1>(services, std::move(http));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    ~FormFixture()
    {
        form.reset();
        app()->setModalServices(nullptr);
        // Sockets of finished requests are deleted from the event loop.
        QCoreApplication::processEvents();
    }

    static LinkCheckerApplication *app()
    {
        return static_cast<LinkCheckerApplication *>(QCoreApplication::instance());
    }

    template <typename W = QWidget>
    W *control(const char *name) const
    {
        W *w = form->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control named %s", name);
        return w;
    }

    QString path(const QString &name) const { return workDir.filePath(name); }

    // Brings the control's page to the front and clicks it, as a user would;
    // a failure the handler lets through reaches the error box.
    void click(const char *name)
    {
        QWidget *target = control(name);
        auto *pages = control<QTabWidget>("PageControl1");
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(target))
                pages->setCurrentIndex(i);
        }
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Rows of the URL list: captions, first response texts, image indexes.
    QByteArrayList captions() const
    {
        QByteArrayList rows;
        for (int i = 0; i < form->urlList().rowCount(); ++i)
            rows.append(form->urlList().caption(i));
        return rows;
    }

    TemporaryWorkDir workDir;
    ScriptedModalServices services;
    std::unique_ptr<TForm1> form;
};

// Test programs run the real application object, so failures that handlers
// let through reach the error box as in the program.
#define KORVEL_WINDOW_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");                                                 \
        LinkCheckerApplication app(argc, argv);                                                    \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
