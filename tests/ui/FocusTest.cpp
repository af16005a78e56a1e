// The keyboard focus never rests on a control the user cannot see: hidden, or covered by a box or the
// tall report area in front of it. Checked after every command of a long session, and for every stop
// of the Tab key from there.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "ui/DecimalSpinEdit.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

// Whether the user sees `widget` where it is: shown, and the control at its centre is itself (or a part
// of it), not one stacked in front.
bool SeenByUser(const TForm1& form, const QWidget* widget) {
    const QWidget* client = form.ClientArea();
    if (!client->isAncestorOf(widget)) {
        return widget == &form; // the window itself, when no control can be seen
    }
    if (!widget->isVisible()) {
        return false;
    }
    const QWidget* seen = client->childAt(widget->mapTo(client, widget->rect().center()));
    return seen == widget || widget->isAncestorOf(seen);
}

std::string NameOf(const QWidget* widget) {
    return widget == nullptr ? "nothing" : widget->objectName().toStdString();
}

struct Step {
    const char* name;
    std::function<void()> run;
};

class Focus : public WindowTest {
protected:
    void Run(const Step& step) {
        SCOPED_TRACE(step.name);
        step.run();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        const QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(SeenByUser(*form_, focused)) << NameOf(focused);
        if (ReportArea()->isVisible() && SeenByUser(*form_, ReportArea())) {
            EXPECT_EQ(focused, ReportArea());
        }
        // Every stop of the Tab key is a control the user sees; the walk comes back to where it began.
        const QString report = ReportArea()->toPlainText();
        for (int k = 0; k < 2 * TForm1::RowCount + 8; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* stop = QApplication::focusWidget();
            ASSERT_NE(stop, nullptr);
            EXPECT_TRUE(SeenByUser(*form_, stop)) << "Tab " << k << " stopped on " << NameOf(stop);
        }
        EXPECT_EQ(ReportArea()->toPlainText(), report);
    }
};

TEST_F(Focus, RestsOnlyOnControlsTheUserSees) {
    const std::filesystem::path group = WriteTestGroup("G7");
    const std::filesystem::path data = ProgramFolder() / "Data" / "G7.cry";
    const std::filesystem::path broken = ProgramFolder() / "Groups" / "Broken";
    std::filesystem::create_directories(broken / "bPair.cry");
    WriteAnswerFiles(broken, {"aPair.cry"}, {fixtures::AnswerFile("Новый", TestObjects, "000000")});
    const auto loadData = [this, data] {
        dialogs_.answers.push_back(TextOf(data));
        Action("mmGroupData")->trigger();
    };
    // The data file of the group, made before the session starts in a window of its own.
    OpenThroughDialog(group / "A2Pair.cry");
    dialogs_.answers.push_back(TextOf(data));
    Action("mmSaveData")->trigger();
    RecreateWindow();

    const std::vector<Step> steps = {
        {"start", [] {}},
        {"data load first", loadData},
        {"zoom to tall: the outlier box comes forward", [this] { Action("mmZoom")->trigger(); }},
        {"Ввод", [this] { QTest::mouseClick(Control<QPushButton>("bbValueExtrim"), Qt::LeftButton); }},
        {"zoom to short", [this] { Action("mmZoom")->trigger(); }},
        {"open", [this, group] { OpenThroughDialog(group / "c3Pair.cry"); }},
        {"zoom", [this] { Action("mmZoom")->trigger(); }},
        {"zoom back", [this] { Action("mmZoom")->trigger(); }},
        {"font", [this] { Action("mmFSizeMn")->trigger(); }},
        {"data load after open", loadData},
        {"analysis", [this] { Action("mmAnalysis")->trigger(); }},
        {"factor dialog",
         [this] {
             FactorDialogAnswer answer("2,5", true);
             Action("mmOutlierFactor")->trigger();
         }},
        {"failed open", [this, broken] { OpenThroughDialog(broken / "aPair.cry"); }},
        {"analysis refused", [this] { Action("mmAnalysis")->trigger(); }},
        {"cancelled open", [this] { Action("mmOpen")->trigger(); }},
        {"failed data load",
         [this] {
             dialogs_.answers.push_back(TextOf(ProgramFolder() / "Data" / "none.cry"));
             Action("mmGroupData")->trigger();
         }},
        {"open again", [this, group] { OpenThroughDialog(group / "A2Pair.cry"); }},
        {"cancelled save", [this] { Action("mmSave")->trigger(); }},
        {"about", [this] { Action("mmAbout")->trigger(); }},
    };
    for (const Step& step : steps) {
        Run(step);
        about_->hide();
    }
}

TEST_F(Focus, TypingAfterADataLoadNeverChangesTheCoveredFactor) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    const std::filesystem::path data = ProgramFolder() / "Data" / "G7.cry";
    dialogs_.answers.push_back(TextOf(data));
    Action("mmSaveData")->trigger();
    RecreateWindow();
    dialogs_.answers.push_back(TextOf(data));
    Action("mmGroupData")->trigger();
    ASSERT_FALSE(SeenByUser(form(), Control<DecimalSpinEdit>("seValueExtrim")));

    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);

    EXPECT_DOUBLE_EQ(Control<DecimalSpinEdit>("seValueExtrim")->value(), 1.96);
    EXPECT_NE(ReportArea()->toPlainText().indexOf("Анализ парных сравнений"), -1);
}

} // namespace
} // namespace zevo::fakes
