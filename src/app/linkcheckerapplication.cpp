#include "linkcheckerapplication.h"

#include "failureboundary.h"
#include "korvelversion.h"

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
    // Every handler and event override catches its own failures before they
    // reach Qt's frames; a failure caught here has already unwound through
    // them, which Qt does not support.
    if (!runGuarded(m_services, [&] { handled = QApplication::notify(receiver, event); }))
        qWarning("A failure got past its handler into Qt's event delivery");
    --m_deliveryDepth;
    if (m_deliveryDepth == 0 && m_quitRequested)
        emit readyToQuit();
    return handled;
}
