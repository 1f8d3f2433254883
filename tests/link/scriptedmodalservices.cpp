#include "scriptedmodalservices.h"

#include <QFileInfo>

#include <stdexcept>

bool ScriptedModalServices::executeFileDialog(FileDialogSettings &dialog)
{
    dialogsShown.append(dialog);
    if (fileAnswers.isEmpty())
        return false;
    const std::optional<QString> typed = fileAnswers.dequeue();
    if (!typed)
        return false;
    const QString name = dialog.withDefaultSuffix(*typed);
    if (dialog.kind == FileDialogSettings::Kind::Save && dialog.confirmOverwrite
        && QFileInfo::exists(name)) {
        replaceQuestions.append(name);
        if (!confirmReplace)
            return false;
    }
    dialog.fileName = name;
    return true;
}

void ScriptedModalServices::showMessage(const QString &text)
{
    messages.append(text);
    if (whileBoxOpen)
        whileBoxOpen();
}

void ScriptedModalServices::showError(const QString &text)
{
    errors.append(text);
    if (whileBoxOpen)
        whileBoxOpen();
}

void ScriptedModalServices::openUrl(const QString &address)
{
    if (!failOpenUrlWith.isEmpty())
        throw std::runtime_error(failOpenUrlWith.toStdString());
    openedUrls.append(address);
}
