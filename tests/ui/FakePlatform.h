#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <QString>

#include "ui/Platform.h"

namespace zevo::fakes {

// Answers the dialogs from a queue (an empty queue cancels) and records what each was asked.
class FakeFileDialogs final : public FileDialogs {
public:
    std::optional<QString> ChooseFileToOpen(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> ChooseFileToSave(QWidget* parent, const FileDialogRequest& request) override;

    std::deque<QString> answers;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    // Whether the busy cursor was up while each dialog was shown.
    std::vector<bool> busyWhileShown;

private:
    std::optional<QString> Answer();
};

class FakeMessageBoxes final : public MessageBoxes {
public:
    void ShowError(QWidget* parent, const QString& text) override;
    // Answers from `confirmations`; an empty queue says no.
    bool Confirm(QWidget* parent, const QString& text) override;

    std::vector<QString> errors;
    std::vector<bool> busyWhileShown;
    std::deque<bool> confirmations;
    std::vector<QString> questions;
};

class FakeTaskbar final : public Taskbar {
public:
    void Hide() override { ++hides; }
    void Show() override { ++shows; }

    int hides = 0;
    int shows = 0;
};

// Whether the application shows the busy cursor.
bool BusyCursorShown();

} // namespace zevo::fakes
