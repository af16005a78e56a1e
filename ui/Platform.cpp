/*
 * Connects the program to the desktop: the Windows taskbar, the file dialogs and the message
 * boxes, the latter two through Qt. The two file choosers differ only in how they set up a
 * QFileDialog; both hand it to RunDialog, which applies the request, translates its filter through
 * QtFilterOf and shows it. Each dialog lives on the stack for one call, so the code here keeps
 * nothing between showings. Without Windows the taskbar methods do nothing.
 */
#include "ui/Platform.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#ifdef _WIN32
#ifndef NOMINMAX // the standard library may have defined it already
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zevo {

#ifdef _WIN32
namespace {
void ShowTaskbarWindow(int command) {
    if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr); taskbar != nullptr) {
        ShowWindow(taskbar, command);
    }
}
} // namespace

void SystemTaskbar::Hide() {
    ShowTaskbarWindow(SW_HIDE);
}
void SystemTaskbar::Show() {
    ShowTaskbarWindow(SW_SHOW);
}
#else
void SystemTaskbar::Hide() {}
void SystemTaskbar::Show() {}
#endif

QString QtFilterOf(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList qtFilters;
    // The step of two reads description and pattern together; an unpaired last part is dropped,
    // and an empty filter gives an empty string. "Text|*.txt" becomes "Text (*.txt)", while a
    // description that already has a parenthesis stays as it is.
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        const QString& description = parts[k];
        const QString& pattern = parts[k + 1];
        // Qt reads the patterns from the parentheses of the description.
        qtFilters.append(description.contains(u'(') ? description : description + " (" + pattern + ")");
    }
    return qtFilters.join(";;");
}

namespace {
std::optional<QString> RunDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setWindowTitle(request.title);
    dialog.setNameFilter(QtFilterOf(request.filter));
    if (!request.startFolder.isEmpty()) {
        dialog.setDirectory(request.startFolder);
    }
    // Follows setDirectory, so that a folder inside the file name is applied last.
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}
} // namespace

std::optional<QString> QtFileDialogs::ChooseFileToOpen(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunDialog(dialog, request);
}

std::optional<QString> QtFileDialogs::ChooseFileToSave(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The request switches the confirmation on, Qt's option switches it off, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    return RunDialog(dialog, request);
}

void QtMessageBoxes::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QCoreApplication::applicationName(), text);
}

bool QtMessageBoxes::Confirm(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace zevo
