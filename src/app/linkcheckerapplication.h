#pragma once

#include <QApplication>

class ModalServices;

// The application object. Handlers end their own failures in the error box
// (runGuarded()); its event delivery is only the last guard, for a failure
// that got past them. The program ends once the main window has closed and
// the outermost event under way is done, so an error box raised by a request
// that the close ended still shows before the program ends.
class LinkCheckerApplication : public QApplication
{
    Q_OBJECT

public:
    LinkCheckerApplication(int &argc, char **argv);

    void setModalServices(ModalServices *services) { m_services = services; }

    // Asks the application to end when no event is being handled any more.
    void quitWhenIdle();
    bool isQuitRequested() const { return m_quitRequested; }

    bool notify(QObject *receiver, QEvent *event) override;

signals:
    // The window has closed and no event is under way: time to end.
    void readyToQuit();

private:
    ModalServices *m_services = nullptr;
    int m_deliveryDepth = 0;
    bool m_quitRequested = false;
};
