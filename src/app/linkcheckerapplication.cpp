#include "linkcheckerapplication.h"

#include "errorboxtext.h"
#include "korvelversion.h"
#include "modalservices.h"

#include <exception>

LinkCheckerApplication::LinkCheckerApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Korvel Link Checker"));
    setApplicationVersion(QStringLiteral(KORVEL_VERSION));
    // The window's close decides when the program ends; see quitWhenIdle().
    setQuitOnLastWindowClosed(false);
}

void LinkCheckerApplication::quitWhenIdle()
{
    m_quitRequested = true;
    if (m_deliveryDepth == 0)
        emit readyToQuit();
}

bool LinkCheckerApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    ++m_deliveryDepth;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        showFailure(QString::fromUtf8(failure.what()));
    } catch (...) {
        showFailure(QStringLiteral("Unknown failure"));
    }
    --m_deliveryDepth;
    if (m_deliveryDepth == 0 && m_quitRequested)
        emit readyToQuit();
    return handled;
}

void LinkCheckerApplication::showFailure(const QString &message)
{
    if (m_services)
        m_services->showError(errorBoxText(message));
}
