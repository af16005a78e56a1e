/*
 * Checks the entropy coefficient of concordance W, which is 1 when the experts agree and falls as
 * the points given to an object spread. MakeGroup already computes W, so the tests read it from
 * the group. The parameterised cases compare it with closed formulas, and the rest cover the exact
 * limits, a lower bound and the printed line.
 */
#include "measures/Concordance.h"

#include <cmath>
#include <gtest/gtest.h>

#include "MeasuresFixture.h"

namespace zevo::testing {
namespace {

struct ConcordanceCase {
    const char* what;
    int32_t n;
    std::vector<std::string> answers;
    long double w;
};

// GoogleTest finds this by the argument's namespace and shows the text for a parameter, instead of
// its raw bytes.
void PrintTo(const ConcordanceCase& c, std::ostream* os) {
    *os << c.what;
}

class Concordance : public ::testing::TestWithParam<ConcordanceCase> {};

TEST_P(Concordance, IsOneMinusTheEntropyOverItsMaximum) {
    const ConcordanceCase& c = GetParam();
    const Group g = MakeGroup(c.n, c.answers);
    EXPECT_NEAR(static_cast<double>(g.concordance.W), static_cast<double>(c.w), 1e-15);
}

// For opposite orders of four objects, each object gets two different points: H = 4 ln 2, Hmax = 4
// ln 4, W = 0.5. With "three objects spread", O2 gets 1 from everyone, so H = 2 ln 3 against 3 ln
// 3.
INSTANTIATE_TEST_SUITE_P(
    Groups, Concordance,
    ::testing::Values(
        ConcordanceCase{"one expert", 4, {"101100"}, 1},
        ConcordanceCase{"identical answers", 5, Repeat("1001101001", 4), 1},
        ConcordanceCase{"two objects, opposite answers", 2, {"1", "0"}, 0},
        // Points 2,1,0; 0,1,2; 1,1,1: every object's points spread over all three values.
        ConcordanceCase{"three objects spread", 3, {"111", "000", "101"}, 1.0L / 3},
        ConcordanceCase{"four objects, opposite orders", 4, {"111111", "000000"}, 0.5L},
        // Each object: two experts agree, one differs; H = 4 * h(1/3), Hmax = 4 ln 4, W about 0.541.
        ConcordanceCase{"four objects, two against one",
                        4,
                        {"111111", "000000", "111111"},
                        1 - (std::log(3.0L) - 2 * std::log(2.0L) / 3) / std::log(4.0L)}));

// No tolerance here: full agreement and full spread must give exactly 1 and 0.
TEST(Concordance, ExactCasesAreExact) {
    EXPECT_EQ(MakeGroup(3, {"101"}).concordance.W, 1);
    EXPECT_EQ(MakeGroup(2, {"1", "0"}).concordance.W, 0);
}

TEST(Concordance, CannotReachZeroWithFewerExpertsThanObjects) {
    const Group g = MakeGroup(6, {OrderAnswer({1, 2, 3, 4, 5, 6}), OrderAnswer({6, 5, 4, 3, 2, 1})});
    // Two experts can give an object at most two of the six possible points, so its entropy is at
    // most ln 2 and W at least about 0.613. The 1e-18 leaves room for rounding.
    EXPECT_GE(g.concordance.W, 1 - std::log(2.0L) / std::log(6.0L) - 1e-18L);
}

struct SectionCase {
    std::vector<std::string> answers;
    const ReportFormatter* format;
    const char* line;
};

TEST(ConcordanceSection, IsHeadingAndOneLineWithThreeDecimals) {
    // In the last case O1 and O3 each have two experts against one and O2 has none: W = 1 - 2 *
    // 0.6365 / (3 * 1.0986) = 0.614.
    const SectionCase cases[] = {
        {{"111", "000", "101"}, &kPoint, "Энтропийный коэффициент конкордации Wэ = 0.333 [min=0 max=1]."},
        {{"111", "000", "101"}, &kComma, "Энтропийный коэффициент конкордации Wэ = 0,333 [min=0 max=1]."},
        {{"101"}, &kComma, "Энтропийный коэффициент конкордации Wэ = 1,000 [min=0 max=1]."},
        {{"111", "000", "111"}, &kPoint, "Энтропийный коэффициент конкордации Wэ = 0.614 [min=0 max=1]."},
    };
    for (const SectionCase& c : cases) {
        const Group g = MakeGroup(3, c.answers);
        ReportLines report;
        AppendConcordanceSection(g.concordance, *c.format, report);
        EXPECT_EQ(LinesOf(report),
                  (std::vector<std::string>{"", "*******Коэффициент согласия мнений экспертов", c.line}));
    }
}

} // namespace
} // namespace zevo::testing
