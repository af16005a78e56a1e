#include "core/Text.h"
#include "core/ReportLines.h"
#include "core/Windows1251.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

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

// File names and extensions are matched without regard to the case of Latin letters only: a Cyrillic
// letter is never folded byte by byte into another one.
TEST(Text, EndsWithIgnoresTheCaseOfLatinLettersOnly) {
    struct Case {
        std::string_view text;
        std::string_view suffix;
        bool ends;
    };
    for (const Case& c : std::initializer_list<Case>{{"Ivanov Pair.CRY", "pair.cry", true},
                                                     {"chart.SVG", ".svg", true},
                                                     {"chart.png", ".PNG", true},
                                                     {"Pair.cry", "pair.cry", true},
                                                     {"air.cry", "pair.cry", false},
                                                     {"chart.svgz", ".svg", false},
                                                     {"файл.Я", ".я", false},
                                                     {"", "", true}}) {
        EXPECT_EQ(EndsWithAsciiNoCase(c.text, c.suffix), c.ends) << c.text << " / " << c.suffix;
    }
    EXPECT_EQ(AsciiLower('Q'), 'q');
    EXPECT_EQ(AsciiLower('\xD0'), '\xD0');
}

// The decoder stands in for ICU's on systems without it, so it must split ill-formed text exactly as the
// Unicode standard recommends: one unit per longest start that could have become a character.
TEST(Text, DecodesUtf8AndPassesOverIllFormedSequences) {
    struct Case {
        std::string text;
        std::vector<int32_t> codePoints;
    };
    const Case cases[] = {
        {"aЖ€😀", {'a', 0x416, 0x20AC, 0x1F600}},
        {"\xff\xc0\x80", {-1, -1, -1}},         // never a lead byte; overlong two-byte form
        {"\xe0\x80\x80", {-1, -1, -1}},         // overlong three-byte form
        {"\xed\xa0\x80", {-1, -1, -1}},         // a surrogate
        {"\xf4\x90\x80\x80", {-1, -1, -1, -1}}, // above U+10FFFF
        {"\xe2\x82x", {-1, 'x'}},               // cut short: one unit
        {"\xf0\x9f\x98", {-1}},                 // cut off at the end
        {"\x80\xbf", {-1, -1}},                 // lone continuation bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int32_t> decoded;
        std::string again;
        for (std::size_t i = 0; i < c.text.size();) {
            decoded.push_back(NextCodePoint(c.text, i));
            if (decoded.back() >= 0) {
                AppendUtf8(again, static_cast<char32_t>(decoded.back()));
            }
        }
        EXPECT_EQ(decoded, c.codePoints);
        const bool valid = std::find(decoded.begin(), decoded.end(), -1) == decoded.end();
        EXPECT_EQ(IsValidUtf8(c.text), valid);
        if (valid) {
            EXPECT_EQ(again, c.text);
        }
    }
    EXPECT_EQ(QuoteForMessage("a\xe2\x82z"), "a?z");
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
