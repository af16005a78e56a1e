#include "core/Text.h"
#include "core/ReportLines.h"
#include "core/Windows1251.h"

#include <gtest/gtest.h>

namespace zevo {
namespace {

TEST(Windows1251, EveryByteSurvivesTheRoundTrip) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    const std::string utf8 = Windows1251ToUtf8(bytes);
    EXPECT_EQ(CharCount(utf8), 256u);
    EXPECT_EQ(Utf8ToWindows1251(utf8), bytes);
}

TEST(Windows1251, MapsCyrillicAndReplacesWhatItLacks) {
    EXPECT_EQ(Utf8ToWindows1251("Эксперт#Пары-01!"),
              "\xdd\xea\xf1\xef\xe5\xf0\xf2\x23\xcf\xe0\xf0\xfb\x2d\x30\x31\x21");
    EXPECT_EQ(Windows1251ToUtf8("\xc0\xff\xa8\xb9"), "АяЁ№");
    EXPECT_EQ(Utf8ToWindows1251("a中€b"), "a?\x88"
                                          "b");
    EXPECT_TRUE(FitsWindows1251("Иванов И.И. №5"));
    EXPECT_FALSE(FitsWindows1251("中"));
}

TEST(Text, CountsAndCutsCharactersNotBytes) {
    EXPECT_EQ(CharCount("Объект"), 6u);
    EXPECT_EQ(FirstChars("Длинное имя объекта", 9), "Длинное и");
    EXPECT_EQ(FirstChars("Short", 9), "Short");
    EXPECT_EQ(QuoteForMessage("a\tb\x01"), "a?b?");
    EXPECT_EQ(QuoteForMessage("абвгд", 3), "абв...");
}

TEST(ReportFile, IsWindows1251WithCrLfAfterEveryLine) {
    const std::vector<std::string> lines = {"Эксперты", "", "x"};
    EXPECT_EQ(EncodeReportFile(lines), "\xdd\xea\xf1\xef\xe5\xf0\xf2\xfb\r\n\r\nx\r\n");
    EXPECT_EQ(EncodeReportFile({}), "");
    EXPECT_EQ(JoinReportLines(lines), "Эксперты\n\nx\n");
}

TEST(ReportFile, EditedTextSplitsIntoTheLinesItShows) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitReportText(""), Lines{});
    EXPECT_EQ(SplitReportText("a"), Lines{"a"});
    EXPECT_EQ(SplitReportText("a\n"), Lines{"a"});
    EXPECT_EQ(SplitReportText("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitReportText("a\r\nb\n\n"), (Lines{"a", "b", ""}));
    EXPECT_EQ(SplitReportText("\n"), Lines{""});
}

} // namespace
} // namespace zevo
