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
        if (form_->meResult->isVisible() && SeenByUser(*form_, form_->meResult)) {
            EXPECT_EQ(focused, form_->meResult);
        }
        // Every stop of the Tab key is a control the user sees; the walk comes back to where it began.
        const QString report = form_->meResult->toPlainText();
        for (int k = 0; k < 2 * TForm1::RowCount + 8; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* stop = QApplication::focusWidget();
            ASSERT_NE(stop, nullptr);
            EXPECT_TRUE(SeenByUser(*form_, stop)) << "Tab " << k << " stopped on " << NameOf(stop);
        }
        EXPECT_EQ(form_->meResult->toPlainText(), report);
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
        form().mmGroupData->trigger();
    };
    // The data file of the group, made before the session starts in a window of its own.
    OpenThroughDialog(group / "A2Pair.cry");
    dialogs_.answers.push_back(TextOf(data));
    form().mmSaveData->trigger();
    RecreateWindow();

    const std::vector<Step> steps = {
        {"start", [] {}},
        {"data load first", loadData},
        {"zoom to tall: the outlier box comes forward", [this] { form().mmZoom->trigger(); }},
        {"Ввод", [this] { QTest::mouseClick(form().bbValueExtrim, Qt::LeftButton); }},
        {"zoom to short", [this] { form().mmZoom->trigger(); }},
        {"open", [this, group] { OpenThroughDialog(group / "c3Pair.cry"); }},
        {"zoom", [this] { form().mmZoom->trigger(); }},
        {"zoom back", [this] { form().mmZoom->trigger(); }},
        {"font", [this] { form().mmFSizeMn->trigger(); }},
        {"data load after open", loadData},
        {"analysis", [this] { form().mmAnalysis->trigger(); }},
        {"factor dialog",
         [this] {
             FactorDialogAnswer answer("2,5", true);
             form().mmOutlierFactor->trigger();
         }},
        {"failed open", [this, broken] { OpenThroughDialog(broken / "aPair.cry"); }},
        {"analysis refused", [this] { form().mmAnalysis->trigger(); }},
        {"cancelled open", [this] { form().mmOpen->trigger(); }},
        {"failed data load",
         [this] {
             dialogs_.answers.push_back(TextOf(ProgramFolder() / "Data" / "none.cry"));
             form().mmGroupData->trigger();
         }},
        {"open again", [this, group] { OpenThroughDialog(group / "A2Pair.cry"); }},
        {"cancelled save", [this] { form().mmSave->trigger(); }},
        {"about", [this] { form().mmAbout->trigger(); }},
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
    form().mmSaveData->trigger();
    RecreateWindow();
    dialogs_.answers.push_back(TextOf(data));
    form().mmGroupData->trigger();
    ASSERT_FALSE(SeenByUser(form(), form().seValueExtrim));

    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);

    EXPECT_DOUBLE_EQ(form().seValueExtrim->value(), 1.96);
    EXPECT_NE(form().meResult->toPlainText().indexOf("Анализ парных сравнений"), -1);
}

} // namespace
} // namespace zevo::fakes
