// "Анализ → Проверка значимости": off at start; while checked every run appends the significance tests
// after the report, and the report before them is the one the window shows without them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include "WindowFixture.h"
#include "fixtures/GroupFixtures.h"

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

// The section is written for the report area: no line is wider than 93 characters, and the area shows
// that many characters of its font side by side, so nothing needs scrolling sideways.
TEST_F(WindowTest, TheSignificanceSectionFitsTheReportArea) {
    OpenThroughDialog(fixtures::SourceDir() / "examples" / "Groups" / "Energy15" / "AlekseevPair.cry");
    ClickThroughMenu(Action("mmStatistics"));
    const std::vector<std::string> lines = ReportText();
    auto heading = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with(StatisticsHeading); });
    ASSERT_NE(heading, lines.end());
    for (auto line = heading; line != lines.end(); ++line) {
        EXPECT_LE(QString::fromStdString(*line).size(), 93) << *line;
    }
    QPlainTextEdit* report = Control<QPlainTextEdit>("meResult");
    ASSERT_NE(report, nullptr);
    const QFontMetricsF metrics(report->font());
    const double margins = 2 * report->document()->documentMargin();
    EXPECT_LE(metrics.horizontalAdvance(QString(93, QChar('W'))) + margins, report->viewport()->width())
        << form_->width() << " x " << form_->height();
    if (const char* dir = std::getenv("ZEVO_SCREENSHOT_DIR")) {
        report->verticalScrollBar()->setValue(report->verticalScrollBar()->maximum() / 2);
        form_->grab().save(QString(dir) + "/statistics-section.png");
    }
}

TEST_F(WindowTest, CheckingTheSignificanceTestsWithoutAGroupShowsNothing) {
    ClickThroughMenu(Action("mmStatistics"));
    EXPECT_TRUE(Action("mmStatistics")->isChecked());
    EXPECT_TRUE(ReportText().empty());
    EXPECT_EQ(form_->LastResults(), nullptr);
}

} // namespace
} // namespace zevo::fakes
