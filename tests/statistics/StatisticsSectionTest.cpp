/*
 * Checks the significance section of the report, both the figures behind it and the text a reader
 * sees. A group comes from answer strings or from a named sample, ComputeStatistics turns it into
 * results, and SectionOf renders those into lines that are searched for expected fragments.
 * Degenerate groups must leave figures absent and say so in a sentence, without letting NaN or
 * infinity through. The sample tests pin rounded numbers and column layout, so a change of
 * wording, width or wrapping shows up here as well as a change of calculation.
 */
#include "statistics/StatisticsSection.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <regex>

#include "MeasuresFixture.h"
#include "SampleGroups.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "statistics/Statistics.h"

namespace zevo::testing {
namespace {

// Four decimals are used down to and including 0.0001, and a two-digit mantissa with an exponent
// below that. In 9.96e-5 the mantissa rounds up to 10.0, which has to carry into the exponent and
// give 1.0e-4. Zero has no exponent to show, so it is given as a bound.
TEST(FormatPValue, UsesDecimalsThenPowersOfTen) {
    EXPECT_EQ(FormatPValue(0.39843, kComma), "0,3984");
    EXPECT_EQ(FormatPValue(1, kPoint), "1.0000");
    EXPECT_EQ(FormatPValue(0.0001, kPoint), "0.0001");
    EXPECT_EQ(FormatPValue(2.778e-18, kComma), "2,8e-18");
    EXPECT_EQ(FormatPValue(9.96e-5, kPoint), "1.0e-4");
    EXPECT_EQ(FormatPValue(0, kPoint), "менее 1e-300");
}

// The formatter supplies the decimal separator, so one set of results can be rendered for both
// locales. Only the first s.n short names are passed on, one for each object of the group.
std::vector<std::string> SectionOf(const StatisticsResults& r, const AnalysisState& s,
                                   const std::vector<ExpertRow>& experts, const ReportFormatter& f) {
    ReportLines report;
    AppendStatisticsSection(r, experts, std::span(s.ShortObjectNames).first(static_cast<std::size_t>(s.n)), f,
                            report);
    return LinesOf(report);
}

// The fragment has to lie within a single line: text the report wraps across two lines is not
// found, so expected strings stop before the wrap.
bool HasLine(const std::vector<std::string>& lines, std::string_view part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Every number of the results, for the check that none is NaN or infinite.
std::vector<double> AllNumbers(const StatisticsResults& r) {
    // The figures are collected by hand, so one newly added to the results is covered by the
    // finiteness check only after it is pushed here.
    std::vector<double> v;
    // An absent figure is skipped, since absence is a valid outcome for a degenerate group;
    // whether it should be absent is checked separately by the flags of EdgeCase.
    auto add = [&](const std::optional<double>& x) {
        if (x) {
            v.push_back(*x);
        }
    };
    for (const ExpertConsistency& c : r.consistency) {
        add(c.zeta);
        add(c.pValue);
    }
    add(r.agreement.u);
    add(r.agreement.minimum);
    add(r.agreement.chiSquare);
    add(r.agreement.df);
    add(r.agreement.pValue);
    add(r.rankConcordance.w);
    add(r.rankConcordance.chiSquare);
    add(r.rankConcordance.pValue);
    if (r.entropyBaseline) {
        v.insert(v.end(), {r.entropyBaseline->observed, r.entropyBaseline->mean,
                           r.entropyBaseline->quantile95, r.entropyBaseline->pValue});
    }
    // Pointers let one loop serve both models without copying them; either fit may be absent.
    for (const auto* fit : {&r.bradleyTerry, &r.thurstoneMosteller}) {
        if (*fit) {
            v.insert(v.end(), (*fit)->abilities.begin(), (*fit)->abilities.end());
            v.insert(v.end(), (*fit)->standardErrors.begin(), (*fit)->standardErrors.end());
            v.insert(v.end(), (*fit)->worths.begin(), (*fit)->worths.end());
            for (const auto& row : (*fit)->winProbabilities) {
                for (const auto& p : row) {
                    add(p);
                }
            }
            add((*fit)->deviance);
            add((*fit)->pValue);
            for (const auto& row : (*fit)->covariance) {
                v.insert(v.end(), row.begin(), row.end());
            }
        }
    }
    // An absent list becomes an empty one, and the temporary made by value_or lives until the loop
    // ends.
    for (const ExpertFitFigures& e : r.expertFit.value_or(std::vector<ExpertFitFigures>{})) {
        for (const auto& x : {e.infit, e.outfit, e.modalAgreement, e.tauWithOthers}) {
            add(x);
        }
    }
    if (r.reliability) {
        for (const auto& x : {r.reliability->ssr, r.reliability->separation, r.reliability->splitHalf}) {
            add(x);
        }
    }
    if (r.differences) {
        for (const auto* matrix : {&r.differences->z, &r.differences->pValues, &r.differences->adjustedPValues}) {
            for (const auto& row : *matrix) {
                for (const auto& x : row) {
                    add(x);
                }
            }
        }
    }
    return v;
}

struct EdgeCase {
    const char* what;
    int32_t n;
    std::vector<std::string> answers;
    std::vector<std::string> absentSentences; // lines the section must hold
    // Which figures must be present: u with its minimum, the p-value of u, W, and the deviance
    // test of the two models. The test compares has_value() with the flag, so a figure that
    // appears unexpectedly fails just as a missing one does.
    bool agreement, agreementTest, rankConcordance, fitTest;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.what;
}

class EdgeGroups : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeGroups, GiveFiniteFiguresAndSayWhatIsAbsent) {
    const EdgeCase& c = GetParam();
    const Group g = MakeGroup(c.n, c.answers);
    const StatisticsResults r = ComputeStatistics(g.state, g.concordance);
    for (const double x : AllNumbers(r)) {
        EXPECT_TRUE(std::isfinite(x));
    }
    // Both models are dereferenced below, and even the smallest group here, one answer about one
    // pair, must yield them.
    ASSERT_TRUE(r.bradleyTerry);
    ASSERT_TRUE(r.thurstoneMosteller);
    EXPECT_EQ(r.agreement.u.has_value(), c.agreement);
    EXPECT_EQ(r.agreement.minimum.has_value(), c.agreement);
    EXPECT_EQ(r.agreement.pValue.has_value(), c.agreementTest);
    EXPECT_EQ(r.rankConcordance.w.has_value(), c.rankConcordance);
    EXPECT_EQ(r.bradleyTerry->deviance.has_value(), c.fitTest);
    EXPECT_EQ(r.thurstoneMosteller->pValue.has_value(), c.fitTest);
    // The first object is the origin of the scale, so its error is exactly 0 and needs no
    // tolerance.
    EXPECT_EQ(r.bradleyTerry->standardErrors[0], 0);
    for (const ExpertConsistency& e : r.consistency) {
        // A circular triad takes three objects, so with two neither figure can exist for any
        // expert.
        EXPECT_EQ(e.zeta.has_value(), c.n >= 3);
        EXPECT_EQ(e.pValue.has_value(), c.n >= 3);
    }
    const std::vector<std::string> lines = SectionOf(r, g.state, g.experts, kComma);
    for (const std::string& sentence : c.absentSentences) {
        EXPECT_TRUE(HasLine(lines, sentence)) << sentence;
    }
    for (const std::string& line : lines) {
        EXPECT_TRUE(FitsWindows1251(line)) << line;
        // The limit is in characters: a Cyrillic letter takes two bytes in UTF-8, so the size of
        // the string would overstate the width.
        EXPECT_LE(CharCount(line), 95u) << line;
        // These searches cover the whole line, so a heading or a name containing one of these
        // letter groups, "infit" for instance, would fail too.
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
        EXPECT_EQ(line.find("NAN"), std::string::npos) << line;
        EXPECT_EQ(line.find("INF"), std::string::npos) << line;
    }
}

const char kNoU[] = "Коэффициент u, его минимум и критерий не определены: нужно не менее двух экспертов.";
// The chi-square approximation for u divides by the number of experts less two, so it breaks down
// at exactly two although u itself exists. The fragment, like kOneExpertW, is cut short of the
// full sentence.
const char kNoUTest[] = "Критерий хи-квадрат для u не определен при двух экспертах";
const char kNoW[] = "W и его критерий не определены: ни один эксперт не различил объекты по баллам.";
const char kOneExpertW[] =
    "W и его критерий не определены при одном эксперте: его ранжировка всегда согласна сама с";
const char kNoFitTest[] =
    "Критерий согласия модели не определен: при двух объектах у него 0 степеней свободы.";
const char kNoZeta[] = "Дзета и p не определены: для циклической триады нужно не менее трех объектов.";
const char kBiasReduced[] = "Поэтому оценки с поправкой смещения Ферта";

// The flags follow from counts. One expert forms no pair of experts, so u is absent, while four
// objects still leave the models 3 * 2 / 2 = 3 degrees of freedom. In "all identical cycles" each
// object wins once for every expert, so the scores tie and W is absent, yet u and its test exist.
// In "all experts identical" object 4 wins its four pairs, which forces the bias-reduced fit.
// Fifteen objects need 15 * 14 / 2 = 105 answers.
INSTANTIATE_TEST_SUITE_P(
    Statistics, EdgeGroups,
    ::testing::Values(
        EdgeCase{"one expert", 4, {"111111"}, {kNoU, kOneExpertW, kBiasReduced}, false, false, false, true},
        EdgeCase{"two experts", 4, {"101100", "111000"}, {kNoUTest}, true, false, true, true},
        EdgeCase{"two objects", 2, {"1", "0", "1"}, {kNoZeta, kNoFitTest}, true, true, true, false},
        EdgeCase{
            "two objects, one expert", 2, {"1"}, {kNoZeta, kNoFitTest, kNoU}, false, false, false, false},
        EdgeCase{"all experts identical", 5, Repeat("1001101001", 6), {kBiasReduced}, true, true, true, true},
        EdgeCase{"all identical cycles", 3, Repeat("101", 5), {kNoW}, true, true, false, true},
        EdgeCase{"one object wins everything",
                 4,
                 {"111101", "111010", "111100"},
                 {kBiasReduced},
                 true,
                 true,
                 true,
                 true},
        EdgeCase{"one object loses everything",
                 4,
                 {"000101", "000010", "000111"},
                 {kBiasReduced},
                 true,
                 true,
                 true,
                 true},
        EdgeCase{"every answer 1",
                 15,
                 Repeat(std::string(105, '1'), 15),
                 {kBiasReduced},
                 true,
                 true,
                 true,
                 true}));

TEST(StatisticsSection, EnergySampleReadsInTheLocalesSeparator) {
    const SampleGroup g = LoadSampleGroup("Energy15");
    const StatisticsResults r = ComputeStatistics(g.state, g.concordance);
    const std::vector<std::string> comma = SectionOf(r, g.state, g.experts, kComma);
    EXPECT_EQ(comma[0], "");
    EXPECT_EQ(comma[1], "*******Проверка значимости");
    EXPECT_TRUE(HasLine(comma, "u = 0,3778 [min=-0,0667 max=1]"));
    // The degrees of freedom for u need not be whole: with 15 experts and 105 pairs they are 105 *
    // 15 * 14 / 13^2 = 130.47.
    EXPECT_TRUE(
        HasLine(comma, "Хи-квадрат = 771,24, число степеней свободы 130,47, p = 1,6e-91 (хи-квадрат"));
    EXPECT_TRUE(HasLine(comma, "W = 0,5557 [min=0 max=1]"));
    // This statistic follows from W: 15 experts * 14 degrees of freedom * 0.5557 = 116.70.
    EXPECT_TRUE(
        HasLine(comma, "Хи-квадрат = 116,70, число степеней свободы 14, p = 2,8e-18 (критерий Фридмана"));
    EXPECT_TRUE(HasLine(comma, "Оценки максимального правдоподобия"));
    const std::vector<std::string> point = SectionOf(r, g.state, g.experts, kPoint);
    EXPECT_TRUE(HasLine(point, "u = 0.3778 [min=-0.0667 max=1]"));
    // Changing the separator must not alter the wrapping, so the two renderings can be walked with
    // one index.
    EXPECT_EQ(comma.size(), point.size());
    // Every number follows the locale, the hints' significance level too.
    const std::regex pointNumber("[0-9]\\.[0-9]");
    const std::regex commaNumber("[0-9],[0-9]");
    for (std::size_t k = 0; k < comma.size(); ++k) {
        EXPECT_TRUE(FitsWindows1251(comma[k])) << comma[k];
        EXPECT_FALSE(std::regex_search(comma[k], pointNumber)) << comma[k];
        EXPECT_FALSE(std::regex_search(point[k], commaNumber)) << point[k];
    }
}

TEST(StatisticsSection, EnergySampleShowsTheNewFiguresAndTheReportsCount) {
    const SampleGroup g = LoadSampleGroup("Energy15");
    const StatisticsResults r = ComputeStatistics(g.state, g.concordance);
    const std::vector<std::string> lines = SectionOf(r, g.state, g.experts, kComma);
    // The classical count beside the report's, and the expert who answers against the panel flagged.
    EXPECT_TRUE(HasLine(lines, " N.              Эксперт     c NЦик.тр  макс.  дзета         p  метод p"));
    EXPECT_TRUE(HasLine(lines, "11.         Morozov I.G.   4,095   8,828       да    0,058  -0,894"));
    // Fifteen experts divide into groups of 7 and 8 in 15! / (7! * 8!) = 6435 ways, the number of
    // splits averaged in the next check.
    EXPECT_TRUE(HasLine(lines, "Надежность по половинам = 0,9708"));
    EXPECT_TRUE(HasLine(lines, "среднее по 6435 разбиениям."));
    // The ranking with the places and the objects each is surely ahead of, wrapped between names.
    EXPECT_TRUE(HasLine(lines, " 6.      Coal   -4,2262   14-15  -"));
    // The abilities are the Bradley-Terry ones rounded to four decimals. Coal, at -4.2262, has the
    // lowest and nobody behind it, hence the dash in its row, while this row names Coal as surely
    // behind.
    EXPECT_TRUE(HasLine(lines, "15. Waste-to-   -3,3097   12-14  Coal"));
    EXPECT_TRUE(HasLine(lines, "ст. ошибка"));
    EXPECT_TRUE(HasLine(lines, "Вероятности по модели P(i лучше j)"));
    for (const std::string& line : lines) {
        // The comparison is case-sensitive, so lower-case words with the same letters pass but a
        // heading in capitals would not.
        EXPECT_EQ(line.find("СО"), std::string::npos) << line;
        EXPECT_EQ(line.find("скоринг"), std::string::npos) << line;
    }
}

TEST(StatisticsSection, ABaselineWithNoGroupAsHighSaysLessThanOneInN) {
    const Group g = MakeGroup(4, {"111111", "111111", "111111"});
    StatisticsResults r = ComputeStatistics(g.state, g.concordance);
    ASSERT_TRUE(r.entropyBaseline);
    // Set by hand so that the outcome does not hang on the random draws. With no simulated group
    // as high, (0 + 1) / (20000 + 1) is the estimate, and the report must word it as a bound of
    // 1/20000.
    r.entropyBaseline->atLeast = 0;
    r.entropyBaseline->pValue = 1.0 / 20001;
    const std::vector<std::string> lines = SectionOf(r, g.state, g.experts, kComma);
    EXPECT_TRUE(HasLine(lines, "p = менее 1/20000 (метод Монте-Карло)"));
    EXPECT_FALSE(HasLine(lines, "1e-300"));
}

TEST(StatisticsSection, AControlCharacterInANameShowsAsAQuestionMarkInTheLists) {
    // Three experts who all go round the cycle 1 > 2 > 3 > 1: the transitivity list names the objects.
    Group g = MakeGroup(3, {"101", "101", "110"});
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // written together, the b would become part of the character code.
    SetObjectName(g.state, 1, "B\x0e" "b");
    const StatisticsResults r = ComputeStatistics(g.state, g.concordance);
    // The pooled answers form the cycle: 1 beats 2 by 3 to 0, 2 beats 3 by 2 to 1 and 3 beats 1 by
    // 2 to 1. Without a violation there would be no list to carry the name.
    ASSERT_GT(r.transitivity.weak, 0);
    const std::vector<std::string> lines = SectionOf(r, g.state, g.experts, kComma);
    EXPECT_TRUE(HasLine(lines, "B?b"));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\x0e'), std::string::npos) << line;
    }
}

} // namespace
} // namespace zevo::testing
