#include "qtmodalservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

namespace {

void execCentredOnScreen(QMessageBox &box)
{
    box.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
}

} // namespace

bool QtModalServices::executeFileDialog(FileDialogSettings &settings)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(settings.objectName);
    const bool save = settings.kind == FileDialogSettings::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The chosen file need not exist: a missing one is reported when it is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(settings.nameFilters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.confirmOverwrite);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.selectedFilter.isEmpty())
        dialog.selectNameFilter(settings.selectedFilter);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.fileName = dialog.selectedFiles().constFirst();
    settings.selectedFilter = dialog.selectedNameFilter();
    return true;
}

void QtModalServices::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    execCentredOnScreen(box);
}

void QtModalServices::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void QtModalServices::openUrl(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}
