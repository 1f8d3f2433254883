#include "failureboundary.h"

#include "errorboxtext.h"
#include "modalservices.h"

#include <QString>

void showFailure(ModalServices *services, std::exception_ptr failure) noexcept
{
    if (!services || !failure)
        return;
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown failure");
    }
    services->showError(errorBoxText(message));
}
