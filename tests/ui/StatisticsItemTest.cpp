// "Анализ → Проверка значимости": off at start; while checked every run appends the significance tests
// after the report, and the report before them is the one the window shows without them.
#include <string>
#include <vector>

#include <QAction>

#include "WindowFixture.h"

namespace zevo::fakes {
namespace {

constexpr const char* StatisticsHeading = "*******Проверка значимости";

bool HasStatistics(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.starts_with(StatisticsHeading)) {
            return true;
        }
    }
    return false;
}

TEST_F(WindowTest, TheSignificanceTestsFollowTheReportWhileTheItemIsChecked) {
    ASSERT_TRUE(Action("mmStatistics")->isCheckable());
    EXPECT_FALSE(Action("mmStatistics")->isChecked());

    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    const std::vector<std::string> plain = ReportText();
    ASSERT_FALSE(plain.empty());
    EXPECT_FALSE(HasStatistics(plain));

    // Checking the item shows the tests at once, after the unchanged report.
    ClickThroughMenu(Action("mmStatistics"));
    EXPECT_TRUE(Action("mmStatistics")->isChecked());
    const std::vector<std::string> withTests = ReportText();
    ASSERT_GT(withTests.size(), plain.size());
    EXPECT_TRUE(HasStatistics(withTests));
    EXPECT_EQ(std::vector<std::string>(withTests.begin(), withTests.begin() + plain.size()), plain);
    ASSERT_NE(form_->LastResults(), nullptr);
    EXPECT_TRUE(form_->LastResults()->statistics.has_value());

    // Every later run keeps them, until the item is unchecked again.
    Action("mmAnalysis")->trigger();
    EXPECT_EQ(ReportText(), withTests);
    ClickThroughMenu(Action("mmStatistics"));
    EXPECT_FALSE(Action("mmStatistics")->isChecked());
    EXPECT_EQ(ReportText(), plain);
}

TEST_F(WindowTest, CheckingTheSignificanceTestsWithoutAGroupShowsNothing) {
    ClickThroughMenu(Action("mmStatistics"));
    EXPECT_TRUE(Action("mmStatistics")->isChecked());
    EXPECT_TRUE(ReportText().empty());
    EXPECT_EQ(form_->LastResults(), nullptr);
}

} // namespace
} // namespace zevo::fakes
