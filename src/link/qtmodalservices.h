#pragma once

#include "modalservices.h"

// The modal services of a running program: Qt's standard file dialogs and
// message boxes, and the desktop's browser.
class QtModalServices : public ModalServices
{
public:
    bool executeFileDialog(FileDialogSettings &dialog) override;
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    void openUrl(const QString &address) override;
};
