#include "core/ReportLines.h"

#include <gtest/gtest.h>

namespace zevo {
namespace {

TEST(ReportLines, AppendLeavesTheMovedStringEmptyAlsoWhenASlotIsReused) {
    ReportLines report;
    std::string line = "first report, a line long enough to live on the heap";
    report.Append(std::move(line));
    EXPECT_EQ(line, "");
    report.Clear();
    // The slot of the dropped line is reused: its old text must not come back in `line`.
    line = "second";
    report.Append(std::move(line));
    EXPECT_EQ(line, "");
    line += "third";
    report.Append(std::move(line));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], "second");
    EXPECT_EQ(report[1], "third");
}

} // namespace
} // namespace zevo
