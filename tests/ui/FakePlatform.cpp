#include "FakePlatform.h"

#include <QApplication>
#include <QCursor>

namespace zevo::fakes {

bool BusyCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

std::optional<QString> FakeFileDialogs::ChooseFileToOpen(QWidget*, const FileDialogRequest& request) {
    openRequests.push_back(request);
    return Answer();
}

std::optional<QString> FakeFileDialogs::ChooseFileToSave(QWidget*, const FileDialogRequest& request) {
    saveRequests.push_back(request);
    return Answer();
}

std::optional<QString> FakeFileDialogs::Answer() {
    // Noted before the queue is looked at, so a cancelled dialog leaves an entry too, and open and
    // save share one list in call order.
    busyWhileShown.push_back(BusyCursorShown());
    if (answers.empty()) {
        return std::nullopt;
    }
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeMessageBoxes::ShowError(QWidget*, const QString& text) {
    errors.push_back(text);
    busyWhileShown.push_back(BusyCursorShown());
}

bool FakeMessageBoxes::Confirm(QWidget*, const QString& text) {
    questions.push_back(text);
    if (confirmations.empty()) {
        return false;
    }
    const bool answer = confirmations.front();
    confirmations.pop_front();
    return answer;
}

} // namespace zevo::fakes
