// "Анализ → Коэффициент выбросов…": the factor reached whatever box stands in front.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include "WindowFixture.h"
#include "cli/Cli.h"
#include "ui/DecimalSpinEdit.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

// Adds to the window fixture a sample group and the command line's report on that same group,
// which serves as the reference for what the window shows.
class FactorDialog : public WindowTest {
protected:
    std::filesystem::path Sample() const {
        return fixtures::SourceDir() / "examples" / "Groups" / "Energy15";
    }

    // Runs the command line inside the test process with the locale and the fixed moment the
    // window also uses, so the two reports can be compared as whole texts. A failing run is
    // recorded together with its error text, and whatever was printed is still returned.
    std::string CommandLineReport(const std::string& factor) const {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunZevoPair({"report", Sample().string(), "--outlier", factor},
                              CliEnvironment{std::nullopt, "ru_RU", FixedMoment}, out, err),
                  0)
            << err.str();
        return out.str();
    }
};

TEST_F(FactorDialog, IsAvailableWhileAGroupIsLoaded) {
    EXPECT_FALSE(Action("mmOutlierFactor")->isEnabled());
    EXPECT_EQ(Action("mmOutlierFactor")->text(), "Коэффициент выбросов…");
    EXPECT_TRUE(Menu("mmReport")->actions().contains(Action("mmOutlierFactor")));

    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    EXPECT_TRUE(Action("mmOutlierFactor")->isEnabled());

    // A folder stands where an answer file is expected, so the open fails. The action goes grey
    // again although a good group was loaded just before.
    const std::filesystem::path broken = ProgramFolder() / "Groups" / "Broken";
    std::filesystem::create_directories(broken / "aPair.cry");
    OpenThroughDialog(broken / "x.cry");
    EXPECT_FALSE(Action("mmOutlierFactor")->isEnabled());

    // The group can also come from a saved data file: it is saved first, then loaded from the same
    // path. Each answer is queued before the trigger that asks for it.
    OpenThroughDialog(ProgramFolder() / "Groups" / "G7" / "A2Pair.cry");
    dialogs_.answers.push_back(TextOf(ProgramFolder() / "Data" / "G7.cry"));
    Action("mmSaveData")->trigger();
    dialogs_.answers.push_back(TextOf(ProgramFolder() / "Data" / "G7.cry"));
    Action("mmGroupData")->trigger();
    EXPECT_TRUE(Action("mmOutlierFactor")->isEnabled());
}

// The text typed into the dialog, the factor the window's field must hold afterwards, and that
// factor as the command line takes it. "1,5" typed in the Russian form becomes 1.5 and is compared
// with a run given "1.5".
struct FactorCase {
    const char* typed;
    double factor;
    const char* commandLineFactor;
};

void PrintTo(const FactorCase& param, std::ostream* out) {
    *out << '"' << param.typed << "\" -> " << param.factor;
}

class FactorTyped : public FactorDialog, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(FactorTyped, RunsTheAnalysisWithTheFactorOfTheFieldRules) {
    OpenThroughDialog(Sample() / "AlekseevPair.cry");
    // The spy starts after the group is open, so a run made by opening is not counted below.
    QSignalSpy finished(&form(), &TForm1::analysisFinished);
    // The boxes and the report area from back to front.
    const auto stacking = [this] {
        std::vector<QWidget*> order = {Control<QGroupBox>("gbValueExtrim"), Control<QGroupBox>("gbNum"),
                                       Control<QGroupBox>("gbNum1"), ReportArea()};
        // A sibling further to the front has the higher position, so ascending order runs from
        // back to front.
        std::sort(order.begin(), order.end(),
                  [](QWidget* a, QWidget* b) { return StackPosition(a) < StackPosition(b); });
        return order;
    };
    const std::vector<QWidget*> before = stacking();

    // The helper must exist before the trigger: the dialog is answered while trigger() is still
    // running, and the checks below follow it directly.
    FactorDialogAnswer answer(GetParam().typed, true);
    Action("mmOutlierFactor")->trigger();

    // Exactly one entry means the dialog was shown once. The entry is read before typing, so it is
    // the factor the window starts with.
    ASSERT_EQ(answer.offered, std::vector<double>{1.96});
    EXPECT_DOUBLE_EQ(Control<DecimalSpinEdit>("seValueExtrim")->value(), GetParam().factor);
    EXPECT_EQ(finished.count(), 1);
    // The whole report is compared, not just the field: for "7" the window must print what the
    // command line prints for 3.
    EXPECT_EQ(ReportArea()->toPlainText().toStdString(), CommandLineReport(GetParam().commandLineFactor));
    EXPECT_EQ(stacking(), before);
    // Text that is no number counts as 1, and the status bar says so.
    EXPECT_EQ(form().StatusText(1).toStdString(), std::string_view(GetParam().typed) == "abc"
                                                      ? "Коэффициент выбросов: «abc» — не число, взято 1"
                                                      : "Длина имен экспертов в таблицах - 9 символов.");
}

// The window's own factor field says the same when the analysis (F9) runs with it.
TEST_F(FactorDialog, AFactorFieldThatHoldsNoNumberIsNamedInTheStatusBar) {
    OpenThroughDialog(Sample() / "AlekseevPair.cry");
    // The text goes straight into the line edit inside the spin box, without key events, and
    // stands there until the analysis reads the field.
    Control<DecimalSpinEdit>("seValueExtrim")->findChild<QLineEdit*>()->setText("x,y");
    Action("mmAnalysis")->trigger();
    EXPECT_DOUBLE_EQ(Control<DecimalSpinEdit>("seValueExtrim")->value(), 1.0);
    EXPECT_EQ(form().StatusText(1), "Коэффициент выбросов: «x,y» — не число, взято 1");
}

// A comma and a point both separate decimals. "7" lies above the range and becomes 3, "0,2" lies
// below it and becomes 1, and "abc" is no number and becomes 1 too.
INSTANTIATE_TEST_SUITE_P(FactorDialog, FactorTyped,
                         ::testing::Values(FactorCase{"1,5", 1.5, "1.5"}, FactorCase{"2.25", 2.25, "2.25"},
                                           FactorCase{"7", 3.0, "3"}, FactorCase{"0,2", 1.0, "1"},
                                           FactorCase{"abc", 1.0, "1"}),
                         [](const ::testing::TestParamInfo<FactorCase>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // "1,5" would break, so the index names the case.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(FactorDialog, OffersTheCurrentFactorAndCancelChangesNothing) {
    OpenThroughDialog(Sample() / "AlekseevPair.cry");
    {
        // The block ends this helper's life before the next one starts. With both alive, the first
        // could answer the second dialog and press OK.
        FactorDialogAnswer answer("2,5", true);
        Action("mmOutlierFactor")->trigger();
    }
    const std::string report = ReportArea()->toPlainText().toStdString();
    QSignalSpy finished(&form(), &TForm1::analysisFinished);

    // A different factor is typed before Cancel, so the checks show that typed text is dropped,
    // not merely that an untouched dialog changes nothing.
    FactorDialogAnswer cancel("1,1", false);
    Action("mmOutlierFactor")->trigger();

    // The dialog opens with the factor set last, 2.5, and not with the starting 1.96.
    EXPECT_EQ(cancel.offered, std::vector<double>{2.5});
    EXPECT_DOUBLE_EQ(Control<DecimalSpinEdit>("seValueExtrim")->value(), 2.5);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(ReportArea()->toPlainText().toStdString(), report);
    // F9 goes on with the factor the dialog set.
    Action("mmAnalysis")->trigger();
    EXPECT_EQ(ReportArea()->toPlainText().toStdString(), CommandLineReport("2.5"));
}

} // namespace
} // namespace zevo::fakes
