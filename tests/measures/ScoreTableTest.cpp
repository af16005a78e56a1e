/*
 * Checks the score table as printed text: points per expert, their statistics, outlier marks,
 * ranks, percentages and shares. Answer strings become a group, the table is computed with an
 * outlier factor and written out, and small helpers then pick lines or mark columns from the
 * result. Those helpers rely on the fixed layout that two of the tests pin down, so a change of
 * column widths or line order has to be carried into them too.
 */
#include "measures/Functions.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"
#include "core/Text.h"

namespace zevo::testing {
namespace {

std::vector<std::string> ScoreTable(const Group& g, double outlierFactor = 1.96,
                                    const ReportFormatter& format = kPoint) {
    ReportLines report;
    WriteScoreTable(ComputeScoreTable(g.state, outlierFactor), g.ShortNames(), format, report);
    return LinesOf(report);
}

// Line of every object: header, rule, then the objects.
const std::string& ObjectLine(const std::vector<std::string>& table, int32_t object) {
    // `object` counts from 0 here, unlike the object numbers from 1 that the fixture's answer
    // builders take.
    return table.at(static_cast<std::size_t>(2 + object));
}

// The marks of one object's scores, expert by expert: "v" or " ".
std::string Marks(const std::vector<std::string>& table, int32_t object, int32_t m) {
    const std::string& line = ObjectLine(table, object);
    std::string marks;
    for (int32_t k = 0; k < m; ++k) {
        // The name takes 10 characters and each expert 4, the last of which holds the mark:
        // positions 13, 17, 21 and so on. The index counts bytes, so the object's name has to be
        // ASCII.
        marks += line.at(static_cast<std::size_t>(10 + 4 * k + 3));
    }
    return marks;
}

// The first line that begins with `prefix`, or "" when there is none.
std::string FindLine(const std::vector<std::string>& table, std::string_view prefix) {
    for (const std::string& line : table) {
        if (line.starts_with(prefix)) {
            return line;
        }
    }
    // An empty result makes a comparison fail with a readable message instead of ending the test.
    return "";
}

TEST(ScoreTable, WritesTheWholeTableUnderTheLegend) {
    // Points 2,1,0 and 1,1,1: totals 3, 2, 1.
    const Group g = MakeGroup(3, {"111", "101"}, {"Alpha", "Beta", "Gamma"});
    // SD divides by the number of experts: Alpha's 2 and 1 lie 0.5 from their mean 1.5, so SD is
    // 0.50 and V% is 0.5 / 1.5 = 33.
    EXPECT_EQ(ScoreTable(g), (std::vector<std::string>{
                                 "            1   2  Sum   M   V%  SD",
                                 "------------------------------------",
                                 "     Alpha  2   1    3  1.5  33 0.50",
                                 "      Beta  1   1    2  1.0   0 0.00",
                                 "     Gamma  0   1    1  0.5 100 0.50",
                                 "------------------------------------",
                                 "   NЦик.тр  0   1    2  1.0  44 0.33",
                                 "",
                                 "             1         2         3",
                                 "         Alpha      Beta     Gamma Х.ср",
                                 "Ранг       1.0       2.0       3.0  2.0",
                                 "   %        50        39        28   39",
                                 "От.%      0.43      0.33      0.24",
                             }));
}

TEST(ScoreTable, UsesTheLocaleDecimalSeparator) {
    const Group g = MakeGroup(3, {"111", "101"}, {"Alpha", "Beta", "Gamma"});
    const std::vector<std::string> table = ScoreTable(g, 1.96, kComma);
    // Stops the test before the fixed indices below could run past the end.
    ASSERT_EQ(table.size(), 13u);
    EXPECT_EQ(table[2], "     Alpha  2   1    3  1,5  33 0,50");
    EXPECT_EQ(table[6], "   NЦик.тр  0   1    2  1,0  44 0,33");
    EXPECT_EQ(table[10], "Ранг       1,0       2,0       3,0  2,0");
    EXPECT_EQ(table[11], "   %        50        39        28   39");
    EXPECT_EQ(table[12], "От.%      0,43      0,33      0,24");
}

TEST(ScoreTable, ObjectThatLostEveryComparisonShowsZeroVariation) {
    const Group g = MakeGroup(3, {"111", "111"});
    // The mean is 0, so SD / mean has no value; the table prints 0 instead.
    EXPECT_EQ(ObjectLine(ScoreTable(g), 2), "        O3  0   0    0  0.0   0 0.00");
}

struct OutlierCase {
    const char* what;
    std::vector<std::string> answers; // three objects; the marks of the first one are checked
    double factor;
    const char* marks;
};

// The factor is printed too, because several cases share the same `what`.
void PrintTo(const OutlierCase& c, std::ostream* os) {
    *os << c.what << " at X = " << c.factor;
}

class Outliers : public ::testing::TestWithParam<OutlierCase> {};

TEST_P(Outliers, MarkScoresStrictlyBeyondXStandardDeviations) {
    const OutlierCase& c = GetParam();
    const Group g = MakeGroup(3, c.answers);
    // The expected string needs one character per expert, blanks included.
    EXPECT_EQ(Marks(ScoreTable(g, c.factor), 0, g.state.m), c.marks);
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "111" gives the first object 2 points, "001" none.
const std::vector<std::string> kFourTwosAndAZero = Join(Repeat("111", 4), {"001"});
// Four zeros and nine twos: mean 18/13, SD 12/13, so the zeros lie exactly 1.5 SD from the mean.
const std::vector<std::string> kFourZerosNineTwos = Join(Repeat("001", 4), Repeat("111", 9));

// For four zeros and nine twos the distance 18/13 equals 1.5 * 12/13, and neither number is exact
// in binary, so this case catches a comparison that lets rounding error mark a score. At 1.49 the
// limit drops to about 1.375 and the zeros are marked, while the twos, 8/13 away, stay unmarked.
// With all scores alike both distance and SD are 0, and 0 is not beyond 0.
INSTANTIATE_TEST_SUITE_P(Scores, Outliers,
                         ::testing::Values(
                             // Mean 1.6, SD 0.8: the 0 lies 1.6 from the mean, beyond 1.96 * 0.8 = 1.568.
                             OutlierCase{"2,2,2,2,0", kFourTwosAndAZero, 1.96, "    v"},
                             OutlierCase{"2,2,2,2,0", kFourTwosAndAZero, 1.99, "    v"},
                             // Exactly two SD away: equality does not mark.
                             OutlierCase{"2,2,2,2,0", kFourTwosAndAZero, 2.0, "     "},
                             OutlierCase{"2,2,2,2,0", kFourTwosAndAZero, 3.0, "     "},
                             // Two experts always lie exactly one SD from their mean.
                             OutlierCase{"0 and 2", {"111", "001"}, 1.0, "  "},
                             OutlierCase{"4 zeros, 9 twos", kFourZerosNineTwos, 1.5, "             "},
                             OutlierCase{"4 zeros, 9 twos", kFourZerosNineTwos, 1.49, "vvvv         "},
                             OutlierCase{"all alike", Repeat("101", 6), 1.0, "      "}));

TEST(ScoreTable, OutlierFactorChangesOnlyTheMarks) {
    const Group g = MakeGroup(3, kFourTwosAndAZero);
    std::vector<std::string> low = ScoreTable(g, 1.0);
    std::vector<std::string> high = ScoreTable(g, 3.0);
    ASSERT_EQ(low.size(), high.size());
    // Shows that the factor has an effect at all; without this the final equality could hold for a
    // table that never marks anything.
    EXPECT_NE(low[2], high[2]);
    for (std::size_t k = 2; k < 5; ++k) {
        for (std::string* line : {&low[k], &high[k]}) {
            for (char& c : *line) {
                c = c == 'v' ? ' ' : c;
            }
        }
    }
    EXPECT_EQ(low, high);
}

TEST(ScoreTable, LinesAreFourCharactersPerExpertWide) {
    for (int32_t m : {1, 3, 15}) {
        std::vector<std::string> answers;
        for (int32_t e = 0; e < m; ++e) {
            // Adding `e` shifts the pattern, so the experts do not all give the same answers.
            answers.push_back(
                AnswerOf(4, [e](int32_t i, int32_t j) { return (i * 7 + j * 3 + e) % 3 != 0; }));
        }
        const std::vector<std::string> table = ScoreTable(MakeGroup(4, answers));
        // 10 characters of name, 4 per expert and 18 for the four statistics: 36 for two experts.
        const auto width = static_cast<std::size_t>(4 * m + 28);
        EXPECT_EQ(CharCount(table[0]), width - 1) << "header, m = " << m;
        for (std::size_t k = 1; k <= 7; ++k) {
            EXPECT_EQ(CharCount(table[k]), width) << "line " << k << ", m = " << m;
        }
        EXPECT_EQ(table[1], std::string(width, '-'));
    }
}

struct RankCase {
    const char* what;
    int32_t n;
    std::vector<std::string> answers;
    // The whole expected line, ending with the mean rank.
    const char* ranks;
};

void PrintTo(const RankCase& c, std::ostream* os) {
    *os << c.what;
}

class Ranks : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranks, CountFromTheMostPointsAndAverageTies) {
    const RankCase& c = GetParam();
    const std::vector<std::string> table = ScoreTable(MakeGroup(c.n, c.answers));
    EXPECT_EQ(FindLine(table, "Ранг"), c.ranks);
}

// In the first case the totals of 6 share positions 2 and 3, so each gets 2.5. In the last,
// positions 2, 3 and 4 average to 3.0. Averaging ties keeps the rank sum, so the mean stays (n +
// 1) / 2.
INSTANTIATE_TEST_SUITE_P(
    Totals, Ranks,
    ::testing::Values(
        RankCase{"totals 10, 6, 6, 2",
                 4,
                 {OrderAnswer({1, 2, 3, 4}), OrderAnswer({1, 3, 2, 4}), OrderAnswer({2, 1, 4, 3}),
                  OrderAnswer({3, 1, 4, 2})},
                 "Ранг       1.0       2.5       2.5       4.0  2.5"},
        RankCase{"three equal totals", 3, {"101"}, "Ранг       2.0       2.0       2.0  2.0"},
        RankCase{"four equal totals",
                 4,
                 {"111111", "000000"},
                 "Ранг       2.5       2.5       2.5       2.5  2.5"},
        // Points 3, 1, 1, 1: the tie runs to the last ascending position.
        RankCase{"tie at the bottom", 4, {"111101"}, "Ранг       1.0       3.0       3.0       3.0  2.5"}));

TEST(ScoreTable, CircularTriadRowShowsEveryExpertsFigure) {
    // Points 3,2,1,0 (figure 0); 2,1,1,2 (1); 3,1,1,1 (1); 2,1,2,1 (1); 0,1,2,3 (0).
    const Group g = MakeGroup(4, {"111111", "101100", "111101", "110011", OrderAnswer({4, 3, 2, 1})});
    EXPECT_TRUE(FindLine(ScoreTable(g), "   NЦик.тр").starts_with("   NЦик.тр  0   1   1   1   0"));

    // Five objects that beat the next two each get 2 points: four repeats, figure 3.
    const Group regular =
        MakeGroup(5, Repeat(AnswerOf(5, [](int32_t i, int32_t j) { return j - i <= 2; }), 10));
    // Objects 1 and 2 lose to those three or four places on, which closes the circle: object 4
    // beats 5 and 1. Only the experts' cells are compared, not the statistics after them.
    EXPECT_TRUE(FindLine(ScoreTable(regular), "   NЦик.тр")
                    .starts_with("   NЦик.тр  3   3   3   3   3   3   3   3   3   3"));
}

TEST(ScoreTable, PercentagesAndSharesMeetHalvesExactly) {
    // Four objects, points 3, 2, 1, 0: P = (2 + T) * 100 / 16 = 31.25, 25, 18.75, 12.5; mean 21.875.
    const std::vector<std::string> four = ScoreTable(MakeGroup(4, {"111111"}));
    EXPECT_EQ(FindLine(four, "   %"), "   %        31        25        19        13   22");
    EXPECT_EQ(FindLine(four, "От.%"), "От.%      0.36      0.29      0.21      0.14");
    // Two objects, six experts who all chose the first: shares 14/16 and 2/16.
    const std::vector<std::string> two = ScoreTable(MakeGroup(2, Repeat("1", 6)), 1.96, kComma);
    // Here P = (1 + T) * 100 / 4 with totals 6 and 0, giving 175 and 25. Their shares of 200 are
    // 0.875 and 0.125, both exact halves at two decimals that round up.
    EXPECT_EQ(FindLine(two, "   %"), "   %       175        25  100");
    EXPECT_EQ(FindLine(two, "От.%"), "От.%      0,88      0,13");
}

} // namespace
} // namespace zevo::testing
