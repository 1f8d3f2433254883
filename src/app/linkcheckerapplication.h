#pragma once

#include <QApplication>

class ModalServices;

// The application object. Its event delivery is the one place that catches a
// failure a handler let through: it shows the error box and goes on. The
// program ends once the main window has closed and the outermost event under
// way is done, so an error box raised by a request that the close ended still
// shows before the program ends.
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
    void showFailure(const QString &message);

    ModalServices *m_services = nullptr;
    int m_deliveryDepth = 0;
    bool m_quitRequested = false;
};
