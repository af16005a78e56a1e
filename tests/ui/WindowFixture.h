#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "core/LocaleServices.h"
#include "fixtures/GroupFixtures.h"
#include "ui/About.h"
#include "ui/UnitZEVOPairCryAn.h"

namespace zevo::fakes {

// The three experts of the test group, in the order their files sort: A2, b1, c3.
extern const std::vector<std::string> TestObjects;

// The child of `parent` with that object name and type; a test that asks for one that is not there
// stops with the name.
template <typename T> T* Child(const QObject& parent, const QString& name) {
    T* child = parent.findChild<T*>(name);
    if (child == nullptr) {
        throw std::logic_error("no " + std::string(T::staticMetaObject.className()) + " named " +
                               name.toStdString());
    }
    return child;
}

// A shown main window over a temporary program folder (with Groups, Data and Results), fake dialogs,
// message boxes and taskbar, and Russian settings at a fixed moment.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // Writes the test group G7 below Groups (or `folder`): three experts, four objects. Returns its folder.
    std::filesystem::path WriteTestGroup(const std::string& code = "G7");
    // Writes answer files into `folder` under the given names.
    void WriteAnswerFiles(const std::filesystem::path& folder, const std::vector<std::string>& names,
                          const std::vector<fixtures::AnswerFileLines>& files);
    // Opens the group through the open dialog, choosing `chosenFile`.
    void OpenThroughDialog(const std::filesystem::path& chosenFile);
    // A mouse click on the bar's item, or on the menu's title and then on the item in the menu.
    void ClickThroughMenu(QAction* action);
    // The menu of the bar that holds `action`, or nothing when the action sits on the bar itself.
    QMenu* MenuOf(const QAction* action) const;
    // The report area's text as lines.
    std::vector<std::string> ReportText() const;
    // A new window over the same program folder and fakes, replacing the old one.
    void RecreateWindow();

    const std::filesystem::path& ProgramFolder() const { return program_.path(); }
    TForm1& form() { return *form_; }

    // The window's controls by object name, as a user's tools find them.
    template <typename T> T* Control(const QString& name) const { return Child<T>(*form_, name); }
    QAction* Action(const QString& name) const { return Child<QAction>(*form_, name); }
    QMenu* Menu(const QString& name) const { return Child<QMenu>(*form_, name); }
    QLineEdit* Field(const QString& name) const { return Child<QLineEdit>(*form_, name); }
    // The name and answer fields of expert row r (0-based).
    QLineEdit* NameField(int r) const { return Field(QString("EditName%1").arg(r + 1)); }
    QLineEdit* AnswerField(int r) const { return Field(QString("EditAnswer%1").arg(r + 1)); }
    QPlainTextEdit* ReportArea() const { return Child<QPlainTextEdit>(*form_, "meResult"); }

    fixtures::TempDir program_;
    std::unique_ptr<LocaleServices> locale_;
    FakeFileDialogs dialogs_;
    FakeMessageBoxes messages_;
    FakeTaskbar taskbar_;
    std::unique_ptr<TForm1> form_;
    TAboutBox* about_ = nullptr;
};

// Answers the outlier factor dialog whenever it is shown while this lives: types `typed` into its field
// (unless empty) and presses OK or Cancel, through Qt's events.
class FactorDialogAnswer {
public:
    FactorDialogAnswer(QString typed, bool accept);
    ~FactorDialogAnswer();
    FactorDialogAnswer(const FactorDialogAnswer&) = delete;
    FactorDialogAnswer& operator=(const FactorDialogAnswer&) = delete;

    // How often the dialog was shown, and the factor it offered each time before typing.
    std::vector<double> offered;

private:
    void Answer();

    QString typed_;
    bool accept_;
    QTimer* timer_;
};

// The moment the fixed locale's clock always shows.
extern const std::chrono::system_clock::time_point FixedMoment;

// The position of a control in its parent's stacking order: higher is further to the front.
qsizetype StackPosition(const QWidget* widget);

} // namespace zevo::fakes
