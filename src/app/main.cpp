#include "linkcheckerapplication.h"
#include "qtmodalservices.h"
#include "tform1.h"

int main(int argc, char *argv[])
{
    // The window is laid out in pixels and is not rescaled for the screen.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    LinkCheckerApplication app(argc, argv);
    QObject::connect(&app, &LinkCheckerApplication::readyToQuit, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QtModalServices services;
    app.setModalServices(&services);

    TForm1 form(services);
    QObject::connect(&form, &TForm1::closed, &app, &LinkCheckerApplication::quitWhenIdle);
    form.show();
    return app.exec();
}
