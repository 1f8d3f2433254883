#pragma once

#include "modalservices.h"

#include <QQueue>
#include <QStringList>
#include <functional>
#include <optional>

// Stands in for the user at every modal thing the window shows: answers file
// dialogs from a script and records every dialog, message, error box and
// opened address, exactly as the user would have seen them.
class ScriptedModalServices : public ModalServices
{
public:
    // What the user types into the next file dialog; std::nullopt cancels it.
    QQueue<std::optional<QString>> fileAnswers;
    // The answer to "replace the existing file?" where a dialog asks it.
    bool confirmReplace = true;

    QList<FileDialogSettings> dialogsShown; // as each dialog opened
    QStringList replaceQuestions;           // files the user was asked about
    QStringList messages;                   // plain message boxes
    QStringList errors;                     // error boxes
    QStringList openedUrls;

    // Runs while a message or error box is open, as a user acting then would.
    std::function<void()> whileBoxOpen;
    // Makes openUrl() fail with this message, as a handler's failure would.
    QString failOpenUrlWith;

    bool executeFileDialog(FileDialogSettings &dialog) override;
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    void openUrl(const QString &address) override;
};
