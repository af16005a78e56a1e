#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace zevo {

// What the window takes from the desktop, behind seams that tests replace with fakes.

// The system taskbar, hidden for as long as the main window exists.
class Taskbar {
public:
    virtual ~Taskbar() = default;
    virtual void Hide() = 0;
    virtual void Show() = 0;
};

// The taskbar window of class "Shell_TrayWnd" on Windows; elsewhere there is none to hide.
class SystemTaskbar final : public Taskbar {
public:
    void Hide() override;
    void Show() override;
};

// One showing of a file dialog.
struct FileDialogRequest {
    QString title;
    // Pairs of description and pattern joined by '|': "CRY Files (*.cry)|*.cry".
    QString filter;
    QString startFolder;
    // The preset file name, possibly with its folder; empty: none.
    QString fileName;
    // Save dialogs only: ask before an existing file is replaced.
    bool confirmOverwrite = false;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseFileToOpen(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> ChooseFileToSave(QWidget* parent, const FileDialogRequest& request) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> ChooseFileToOpen(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> ChooseFileToSave(QWidget* parent, const FileDialogRequest& request) override;
};

// The filter of a request in the form Qt's dialogs take: "CRY Files (*.cry)".
QString QtFilterOf(const QString& filter);

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Tells the user why a command failed; returns when the user has read it.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // Asks the user whether to go on; true for yes.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void ShowError(QWidget* parent, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& text) override;
};

} // namespace zevo
