// Every command reached the way a user reaches it: through its menu, its shortcut, or the "Ввод"
// button, each checked for the effect of its own handler and for none of the others'.
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ui/DecimalSpinEdit.h"

#include "WindowFixture.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

// What a command can change, so that a handler wired to the wrong action shows.
struct Seen {
    QString openDialog; // the title of the open dialog shown, or empty
    QString saveDialog; // the title of the save dialog shown, or empty
    int fontSize = 0;
    int reportTag = 0;
    bool reportBuilt = false; // the report area holds a report instead of the text put there before
    bool fontCommandsEnabled = false;
    bool aboutShown = false;
    int factorDialogs = 0; // how often the outlier factor dialog was shown
    double factor = 0;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{open \"" << seen.openDialog.toStdString() << "\", save \"" << seen.saveDialog.toStdString()
         << "\", font " << seen.fontSize << ", tag " << seen.reportTag << ", report "
         << (seen.reportBuilt ? "built" : "kept") << ", font commands "
         << (seen.fontCommandsEnabled ? "on" : "off") << ", about " << (seen.aboutShown ? "shown" : "hidden")
         << ", factor dialogs " << seen.factorDialogs << ", factor " << seen.factor << "}";
}

enum class Way { Menu, Shortcut, Button };

struct CommandCase {
    const char* name;
    Way way;
    // The object name of the action (menu and shortcut) or nothing (the button).
    const char* action;
    QKeySequence keys;
    // The state before: a group opened (false) or a group data file loaded (true).
    bool fromGroupData;
    // What the command changes, from the state before.
    std::function<void(Seen&)> change;
};

void PrintTo(const CommandCase& param, std::ostream* out) {
    *out << param.name;
}

const QString EditedText = "text put there by the test";

class Command : public WindowTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    Seen Observe() const {
        Seen seen;
        if (!dialogs_.openRequests.empty()) {
            seen.openDialog = dialogs_.openRequests.back().title;
        }
        if (!dialogs_.saveRequests.empty()) {
            seen.saveDialog = dialogs_.saveRequests.back().title;
        }
        seen.fontSize = ReportArea()->font().pointSize();
        seen.reportTag = ReportArea()->property("tag").toInt();
        seen.reportBuilt = ReportArea()->toPlainText() != EditedText;
        seen.fontCommandsEnabled = Action("mmFSizeMn")->isEnabled() && Action("mmFSizePl")->isEnabled();
        seen.aboutShown = about_->isVisible();
        seen.factorDialogs = static_cast<int>(factorAnswer_.offered.size());
        seen.factor = Control<DecimalSpinEdit>("seValueExtrim")->value();
        return seen;
    }

    void PressKeys(const QKeySequence& keys) {
        ASSERT_FALSE(keys.isEmpty());
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        const QKeyCombination combination = keys[0];
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form_.get(),
                        combination.key(), combination.keyboardModifiers());
    }

    // Any command that shows the factor dialog gets it answered, so that a wrong wiring shows instead
    // of waiting for ever.
    FactorDialogAnswer factorAnswer_{"2,5", true};
};

TEST_P(Command, ReachesItsOwnHandlerAndNoOther) {
    const CommandCase& command = GetParam();
    const std::filesystem::path folder = WriteTestGroup("G7");
    OpenThroughDialog(folder / "A2Pair.cry");
    if (command.fromGroupData) {
        // A window that has loaded only the group data file, so that F8 uncovers the outlier box.
        dialogs_.answers.push_back(TextOf(ProgramFolder() / "Data" / "G7.cry"));
        Action("mmSaveData")->trigger();
        RecreateWindow();
        dialogs_.answers.push_back(TextOf(ProgramFolder() / "Data" / "G7.cry"));
        Action("mmGroupData")->trigger();
        ASSERT_TRUE(messages_.errors.empty()) << messages_.errors[0].toStdString();
    }
    if (command.way == Way::Button) {
        Action("mmZoom")->trigger();
        ASSERT_TRUE(form_->Reachable(Control<QPushButton>("bbValueExtrim")))
            << "the outlier box stands in front";
    }
    ReportArea()->setPlainText(EditedText);
    dialogs_.openRequests.clear();
    dialogs_.saveRequests.clear();
    Seen expected = Observe();
    command.change(expected);

    switch (command.way) {
    case Way::Menu:
        ClickThroughMenu(Action(command.action));
        break;
    case Way::Shortcut:
        PressKeys(command.keys);
        break;
    case Way::Button:
        QTest::mouseClick(Control<QPushButton>("bbValueExtrim"), Qt::LeftButton);
        break;
    }

    EXPECT_EQ(Observe(), expected);
    EXPECT_TRUE(messages_.errors.empty());
}

const auto OpenDialog = [](Seen& s) {
    s.openDialog = "Ввод данных группы экспертов";
    s.reportBuilt = true; // a cancelled Open still runs the analysis
    s.fontCommandsEnabled = true;
};
const auto SaveDialog = [](Seen& s) { s.saveDialog = "Запись экспертных оценок в rtf.файл"; };
const auto Smaller = [](Seen& s) { s.fontSize -= 1; };
const auto Larger = [](Seen& s) { s.fontSize += 1; };
const auto GroupDataDialog = [](Seen& s) {
    s.openDialog = "Ввод данных экспертов из файла данных по группе";
};
const auto SaveDataDialog = [](Seen& s) { s.saveDialog = "Запись групповых данных в *.cry файл"; };
const auto Analysis = [](Seen& s) {
    s.reportBuilt = true;
    s.reportTag = 1;
    s.fontCommandsEnabled = true;
};
const auto Factor = [](Seen& s) {
    s.factorDialogs = 1;
    s.factor = 2.5;
    s.reportBuilt = true;
    s.reportTag = 1;
    s.fontCommandsEnabled = true;
};
const auto Zoom = [](Seen& s) { s.reportTag = 1 - s.reportTag; };
const auto About = [](Seen& s) { s.aboutShown = true; };
const auto Enter = [](Seen& s) {
    s.reportBuilt = true;
    s.reportTag = 1;
};

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Command,
    ::testing::Values(
        CommandCase{"OpenMenu", Way::Menu, "mmOpen", {}, false, OpenDialog},
        CommandCase{"OpenKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_O), false,
                    OpenDialog},
        CommandCase{"SaveMenu", Way::Menu, "mmSave", {}, false, SaveDialog},
        CommandCase{"SaveKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_S), false,
                    SaveDialog},
        CommandCase{"SmallerMenu", Way::Menu, "mmFSizeMn", {}, false, Smaller},
        CommandCase{"SmallerKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_Minus), false,
                    Smaller},
        CommandCase{"LargerMenu", Way::Menu, "mmFSizePl", {}, false, Larger},
        CommandCase{"LargerKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_Plus), false,
                    Larger},
        CommandCase{"LargerEqualKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_Equal), false,
                    Larger},
        CommandCase{"GroupDataMenu", Way::Menu, "mmGroupData", {}, false, GroupDataDialog},
        CommandCase{"GroupDataKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_L), false,
                    GroupDataDialog},
        CommandCase{"SaveDataMenu", Way::Menu, "mmSaveData", {}, false, SaveDataDialog},
        CommandCase{"SaveDataKeys", Way::Shortcut, nullptr, QKeySequence(Qt::CTRL | Qt::Key_D), false,
                    SaveDataDialog},
        CommandCase{"AnalysisMenu", Way::Menu, "mmAnalysis", {}, true, Analysis},
        CommandCase{"AnalysisKeys", Way::Shortcut, nullptr, QKeySequence(Qt::Key_F9), true, Analysis},
        CommandCase{"OutlierFactorMenu", Way::Menu, "mmOutlierFactor", {}, true, Factor},
        CommandCase{"ZoomMenu", Way::Menu, "mmZoom", {}, false, Zoom},
        CommandCase{"ZoomKeys", Way::Shortcut, nullptr, QKeySequence(Qt::Key_F8), false, Zoom},
        CommandCase{"AboutMenu", Way::Menu, "mmAbout", {}, false, About},
        CommandCase{"AboutKeys", Way::Shortcut, nullptr, QKeySequence(Qt::Key_F1), false, About},
#ifndef _WIN32
        CommandCase{"SystemAboutMenu", Way::Menu, "mmSystemAbout", {}, false, About},
#endif
        CommandCase{"EnterButton", Way::Button, nullptr, {}, true, Enter}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Each shortcut belongs to one action, so that no key reaches two commands.
TEST_F(WindowTest, EveryShortcutBelongsToOneAction) {
    std::map<QString, QString> owners;
    for (const QAction* action : form_->findChildren<QAction*>()) {
        for (const QKeySequence& keys : action->shortcuts()) {
            const auto [place, added] = owners.emplace(keys.toString(), action->objectName());
            EXPECT_TRUE(added) << keys.toString().toStdString() << ": " << place->second.toStdString()
                               << " and " << action->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace zevo::fakes
