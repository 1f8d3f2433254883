#include "windowaccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *mainWindowInterface(const QString &className, QObject *object)
{
    // Only the main window's own class: its children keep Qt's descriptions.
    if (className != QLatin1String("TForm1") || !object || !object->isWidgetType())
        return nullptr;
    // A window's accessible name is its caption, which QAccessibleWidget
    // reads from the window title.
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

} // namespace

void exposeMainWindowAsWindow()
{
    static const bool installed = [] {
        QAccessible::installFactory(mainWindowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
