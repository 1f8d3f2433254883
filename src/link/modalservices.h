#pragma once

#include <QString>
#include <QStringList>

// One file dialog of the window, with its settings and the name chosen last
// (offered again the next time it opens).
struct FileDialogSettings
{
    enum class Kind { Open, Save };

    QString objectName; // "OpenDialog1", ...
    Kind kind = Kind::Open;
    QStringList nameFilters; // shown text and pattern, e.g. "*.txt (*.txt)"
    QString defaultSuffix;   // added to a name typed without an extension
    bool confirmOverwrite = false;
    QString fileName;       // the name chosen last
    QString selectedFilter; // the filter chosen last

    // What the dialog does to a typed name: add the default suffix when the
    // name has no extension of its own.
    QString withDefaultSuffix(const QString &typed) const;
};

// Everything modal or external that the window shows or starts. The real one
// uses Qt's standard dialogs and the desktop; tests script one and see exactly
// what a user would be shown.
class ModalServices
{
public:
    virtual ~ModalServices() = default;

    // Runs the dialog; on confirmation stores the chosen name in
    // dialog.fileName and returns true, on cancel returns false.
    virtual bool executeFileDialog(FileDialogSettings &dialog) = 0;

    // A plain message: application title as caption, one OK, no icon,
    // centred on the screen.
    virtual void showMessage(const QString &text) = 0;

    // The error box for a failure no handler caught: application title as
    // caption, error icon, one OK. The text is shown as given.
    virtual void showError(const QString &text) = 0;

    // Hands an address to the desktop's browser; a failure stays silent.
    virtual void openUrl(const QString &address) = 0;
};
