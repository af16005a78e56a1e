/*
 * Compares the printed competence section with values worked out by hand. Section sends a group
 * through ComputeCompetence and AppendCompetenceSection and returns the lines. The first test
 * fixes the whole layout, and the others pick lines by index: 3 is the caption with 1/m, 5 the
 * means under equal competence, 12 the means under K1, 14 the expert names and 15 K2. A change in
 * the layout therefore shifts the indices in all of them.
 */
#include "measures/Competence.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"

namespace zevo::testing {
namespace {

// The short names head the object columns, while the expert rows supply the names above the
// competences.
std::vector<std::string> Section(const Group& g, const ReportFormatter& format = kPoint) {
    ReportLines report;
    AppendCompetenceSection(ComputeCompetence(g.state), g.ShortNames(), g.experts, format, report);
    return LinesOf(report);
}

TEST(Competence, PrintsEqualCompetenceMeansThenK1MeansThenK2) {
    // Points 2,1,0; 2,1,0; 0,1,2. K1 = 11/29, 11/29, 7/29; means under K1 44/87, 1/3, 14/87;
    // K2 = 117/291, 117/291, 57/291.
    const Group g = MakeGroup(3, {"111", "111", "000"}, {}, {"A", "B", "C"});
    // Weighted by the totals 4, 3, 2, the points give 2*4 + 1*3 = 11 twice and 1*3 + 2*2 = 7,
    // hence K1. Weighted by the means 44, 29, 14 over 87, they give 117, 117 and 57, hence K2.
    EXPECT_EQ(Section(g),
              (std::vector<std::string>{
                  "",
                  "*******Оценка важности объектов с учетом компетентности экспертов",
                  " ",
                  "Средние оценки объектов (при условии равенства компетенций экспертов - 0.33)",
                  "               O1        O2        O3",
                  "             0.44      0.33      0.22",
                  " ",
                  "*******Относительные показатели компетентностей экспертов",
                  "                  (начальные условия - равенство)",
                  " ",
                  "Средние оценки объектов (с учетом рассчитанных показателей компетенций экспертов)",
                  "               O1        O2        O3",
                  "             0.51      0.33      0.16",
                  "Относительные показатели компетентностей экспертов",
                  "                A         B         C",
                  "             0.40      0.40      0.20",
              }));
}

TEST(Competence, OneExpertKeepsTheWholeCompetence) {
    const std::vector<std::string> lines = Section(MakeGroup(3, {"111"}), kComma);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[3], "Средние оценки объектов (при условии равенства компетенций экспертов - 1,00)");
    EXPECT_EQ(lines[5], "             0,67      0,33      0,00");
    // With a single expert the weighting changes nothing, so the points 2, 1, 0 give 2/3, 1/3 and
    // 0 both times.
    EXPECT_EQ(lines[12], lines[5]);
    EXPECT_EQ(lines[14], "               E1");
    EXPECT_EQ(lines[15], "             1,00");
}

// 1/8 = 0.125 lies exactly on a half and must round up to 0.13.
TEST(Competence, CaptionShowsOneOverMWithTwoDecimals) {
    const struct {
        int32_t m;
        const char* value;
    } cases[] = {{2, "0.50"}, {3, "0.33"}, {8, "0.13"}, {15, "0.07"}};
    for (const auto& c : cases) {
        const std::vector<std::string> lines = Section(MakeGroup(4, Repeat("110100", c.m)));
        EXPECT_EQ(lines.at(3),
                  std::string("Средние оценки объектов (при условии равенства компетенций экспертов - ") +
                      c.value + ")");
    }
}

TEST(Competence, EqualAnswersKeepEqualCompetences) {
    const std::vector<std::string> lines = Section(MakeGroup(4, Repeat("110100", 4)));
    EXPECT_EQ(lines.at(12), lines.at(5));
    EXPECT_EQ(lines.at(15), "             0.25      0.25      0.25      0.25");
}

TEST(Competence, RationalMeansMeetHalvesExactly) {
    // Four experts, five objects (L = 10); the fourth expert gives the last object all its 3 points.
    // Totals 16, 11, 7, 3, 3 over 40: 0.4, 0.275, 0.175, 0.075, 0.075.
    std::vector<std::string> answers = Repeat(OrderAnswer({1, 2, 3, 4, 5}), 3);
    answers.push_back(OrderAnswer({1, 5, 2, 3, 4}));
    const std::vector<std::string> lines = Section(MakeGroup(5, answers));
    // The double nearest to 0.175 lies just below it and would print as 0.17, so the halves come
    // out right only if the mean is rounded as a fraction.
    EXPECT_EQ(lines.at(5), "             0.40      0.28      0.18      0.08      0.08");
}

TEST(Competence, NamesAreCutToNineCharactersOneFieldPerExpert) {
    // More experts than objects; names shorter than, exactly and longer than nine characters. K2 is
    // 9, 9, 1, 9 over 28.
    const Group g = MakeGroup(2, {"1", "1", "0", "1"}, {"Nine char", "Ten chars!"},
                              {"Short", "Exactly9c", "Иванов Иван Иванович", "A name longer"});
    // The totals 3 and 1 give K1 = 3, 3, 1, 3 over 10 and means of 9/10 and 1/10, which lead to
    // the K2 above.
    const std::vector<std::string> lines = Section(g, kComma);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[4], "        Nine char Ten chars");
    EXPECT_EQ(lines[5], "             0,75      0,25");
    // The cut counts characters, not bytes: "Иванов Ив" has nine characters but takes 17 bytes in
    // UTF-8.
    EXPECT_EQ(lines[14], "            Short Exactly9c Иванов Ив A name lo");
    EXPECT_EQ(lines[15], "             0,32      0,32      0,04      0,32");
}

} // namespace
} // namespace zevo::testing
