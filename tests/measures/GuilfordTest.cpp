/*
 * Checks the ranking of objects by Guilford's score: its values, rounding, order among ties and
 * line layout. Ranking runs the computation and the writer with one formatter, built from the
 * separator of the locale that also compares the names. The expected scores follow 100 * (T/m +
 * 0.5) / n, where T is an object's total from m experts.
 */
#include "measures/Guilford.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"
#include "core/LocaleServices.h"

namespace zevo::testing {
namespace {

const std::string kHeading = "*******Ранжирование объектов по формуле Дж.Гилфорда";

class Guilford : public ::testing::Test {
protected:
    // One locale decides both the separator and the order of names, so a test switches both by
    // passing another locale.
    std::vector<std::string> Ranking(const Group& g, const LocaleServices& locale) {
        ReportLines report;
        const ReportFormatter format(locale.DecimalSeparator());
        AppendGuilfordRanking(ComputeGuilfordRanking(g.state, format, locale), g.Names(), format, report);
        return LinesOf(report);
    }
    std::vector<std::string> Ranking(const Group& g) { return Ranking(g, *english_); }

    // Held as a member so that the shorter Ranking can fall back on it; GoogleTest builds a new
    // fixture, and with it new locales, for each test.
    std::unique_ptr<LocaleServices> english_ = CreateLocaleServices("en_US");
    std::unique_ptr<LocaleServices> russian_ = CreateLocaleServices("ru_RU");
};

TEST_F(Guilford, RanksFromTheHighestScoreWithEqualScoresByDescendingName) {
    // Totals 4, 1, 1 from two experts: G = 100 * (T + 1) / 6.
    const Group g = MakeGroup(3, {"111", "110"}, {"Alpha", "Beta", "Gamma"});
    // The totals give 500/6 = 83.3 and twice 200/6 = 33.3. The tie is settled by name in
    // descending order, so Gamma stands above Beta.
    EXPECT_EQ(Ranking(g), (std::vector<std::string>{
                              "",
                              kHeading,
                              " 1   83.3 %  Alpha",
                              " 2   33.3 %  Gamma",
                              " 3   33.3 %  Beta",
                          }));
    // The order stays the same; only the separator changes.
    EXPECT_EQ(Ranking(g, *russian_), (std::vector<std::string>{
                                         "",
                                         kHeading,
                                         " 1   83,3 %  Alpha",
                                         " 2   33,3 %  Gamma",
                                         " 3   33,3 %  Beta",
                                     }));
}

TEST_F(Guilford, ScoreFieldIsRoundedAndAlignedSoThatASpaceSortsFirst) {
    // Eight experts, ten objects; one expert puts object 10 above 9, so object 10 has the total 1 and
    // the score 100 * 5 / 80 = 6.25.
    std::vector<std::string> answers = Repeat(OrderAnswer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 7);
    answers.push_back(OrderAnswer({1, 2, 3, 4, 5, 6, 7, 8, 10, 9}));
    // Object 9 gets 1 point from seven experts and none from the eighth: 100 * (7 + 4) / 80 =
    // 13.75, printed as 13.8. Both this and 6.25 lie on a half and round up.
    const std::vector<std::string> lines = Ranking(MakeGroup(10, answers));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], " 1   95.0 %  O1");
    EXPECT_EQ(lines[10], " 9   13.8 %  O9");
    EXPECT_EQ(lines[11], "10    6.3 %  O10");
}

// The highest possible score is below 100 for any n, 96.7 for 15 objects, so two digits before the
// separator are enough.
TEST_F(Guilford, ScoresStayWithinTheirFiveCharacters) {
    // An object never chosen scores 50/n; one always chosen 100 - 50/n.
    const std::vector<std::string> fifteen =
        Ranking(MakeGroup(15, {OrderAnswer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})}));
    EXPECT_EQ(fifteen.back(), "15    3.3 %  O15");
    EXPECT_EQ(Ranking(MakeGroup(2, Repeat("1", 3))),
              (std::vector<std::string>{"", kHeading, " 1   75.0 %  O1", " 2   25.0 %  O2"}));
}

TEST_F(Guilford, NamesCompareWithoutCaseByTheLocale) {
    // Three objects in a cycle: every score is 50.0, so the names decide, case-insensitively.
    const Group mixedCase = MakeGroup(3, {"101"}, {"alpha", "Beta", "GAMMA"});
    // A plain comparison of character codes would put the lower-case "alpha" first in descending
    // order; without case it comes last.
    EXPECT_EQ(Ranking(mixedCase), (std::vector<std::string>{"", kHeading, " 1   50.0 %  GAMMA",
                                                            " 2   50.0 %  Beta", " 3   50.0 %  alpha"}));
    // Russian collation puts Cyrillic before Latin, the root collation Latin first.
    const Group scripts = MakeGroup(2, {"1", "0"}, {"Бета", "Alpha"});
#ifdef _WIN32
    // Windows' own Russian collation puts Latin first as well.
    EXPECT_EQ(Ranking(scripts, *russian_),
              (std::vector<std::string>{"", kHeading, " 1   50,0 %  Бета", " 2   50,0 %  Alpha"}));
#else
    // Names descend, so the script that collates last is printed first: Cyrillic before Latin puts
    // Alpha on top.
    EXPECT_EQ(Ranking(scripts, *russian_),
              (std::vector<std::string>{"", kHeading, " 1   50,0 %  Alpha", " 2   50,0 %  Бета"}));
#endif
    // Here the same two names swap places, which shows that the locale passed in decides and not
    // the system's setting.
    EXPECT_EQ(Ranking(scripts),
              (std::vector<std::string>{"", kHeading, " 1   50.0 %  Бета", " 2   50.0 %  Alpha"}));
}

TEST_F(Guilford, EveryObjectHasItsLineAlsoOnRepeatedRuns) {
    // Score and name are both equal, so a ranking that kept its entries by these two alone would
    // lose a line.
    const Group g = MakeGroup(2, {"1", "0"}, {"Same", "Same"});
    ReportLines report;
    AppendGuilfordRanking(ComputeGuilfordRanking(g.state, kPoint, *english_), g.Names(), kPoint, report);
    // The second run starts from the same state and appends to the same report, so the section
    // must appear twice without any change.
    AppendGuilfordRanking(ComputeGuilfordRanking(g.state, kPoint, *english_), g.Names(), kPoint, report);
    const std::vector<std::string> section = {"", kHeading, " 1   50.0 %  Same", " 2   50.0 %  Same"};
    std::vector<std::string> twice = section;
    twice.insert(twice.end(), section.begin(), section.end());
    EXPECT_EQ(LinesOf(report), twice);
}

TEST_F(Guilford, HeadingOnlyWithoutObjects) {
    // A default Group has no objects. Setting m to 1 leaves the objects as the only thing missing,
    // and the heading must still be printed.
    Group g;
    g.state.m = 1;
    EXPECT_EQ(Ranking(g), (std::vector<std::string>{"", kHeading}));
}

} // namespace
} // namespace zevo::testing
