/*
 * Checks the agreement and rank concordance figures of a panel of experts against reference values
 * from R, closed forms and small groups that can be worked by hand. Each test builds or loads a
 * group, hands its pair counts or its whole state to the computation, and compares the results,
 * with an empty optional expected wherever a figure is undefined.
 */
#include "statistics/Agreement.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"
#include "SampleGroups.h"
#include "statistics/Distributions.h"

namespace zevo::testing {
namespace {

TEST(ChiSquareUpperTail, AgreesWithR) {
    struct Case {
        double x, df, p;
    };
    // R: pchisq(x, df, lower.tail = FALSE).
    const Case cases[] = {
        {771.24, 130.47, 1.5824732984033e-91},
        {116.70, 14, 2.7799815248579e-18},
        {0.5, 1, 4.7950012218695e-01},
        {3, 2.5, 3.0584962944582e-01},
        {2000, 3, 0},
        {1e-8, 40, 1},
        {0, 5, 1},
        {-1, 5, 1},
    };
    for (const Case& c : cases) {
        // The tolerance is relative, so that a p-value near 1e-91 is held to about twelve digits
        // too. The added 1e-300 leaves room where the expected value is 0: the tail of 2000 on 3
        // df lies below the smallest double.
        EXPECT_NEAR(ChiSquareUpperTail(c.x, c.df), c.p, 1e-12 * c.p + 1e-300) << c.x << " on " << c.df;
    }
    EXPECT_EQ(ChiSquareUpperTail(5, 0), 1);
}

TEST(Agreement, EnergySampleAgreesOverwhelmingly) {
    const SampleGroup g = LoadSampleGroup("Energy15");
    const AgreementFigures a = ComputeAgreement(g.state.PairCountMatrix, g.state.m, g.state.n);
    EXPECT_NEAR(*a.u, 0.3778, 5e-5);
    EXPECT_NEAR(*a.minimum, -1.0 / 15, 1e-15);
    EXPECT_NEAR(*a.chiSquare, 771.24, 5e-3);
    EXPECT_NEAR(*a.df, 130.47, 5e-3);
    // The same df from its closed form: 15 objects make 105 pairs, 15 experts give 15 x 14 = 210,
    // and 169 is (15 - 2) squared.
    EXPECT_NEAR(*a.df, 105.0 * 210 / 169, 1e-12);
    EXPECT_LT(*a.pValue, 1e-90);
    EXPECT_GT(*a.pValue, 1e-92);
}

TEST(Agreement, IdenticalExpertsAgreeFully) {
    const Group two = MakeGroup(3, Repeat("110", 2));
    const AgreementFigures a2 = ComputeAgreement(two.state.PairCountMatrix, 2, 3);
    // Sigma counts agreeing pairs of experts over the pairs of objects: one pair of experts on 3
    // object pairs gives 3, so u = 2 x 3 / (1 x 3) - 1 = 1.
    EXPECT_EQ(a2.sigma, 3);
    EXPECT_DOUBLE_EQ(*a2.u, 1);
    EXPECT_DOUBLE_EQ(*a2.minimum, -1);
    // The test divides by m - 2.
    EXPECT_FALSE(a2.chiSquare);
    EXPECT_FALSE(a2.df);
    EXPECT_FALSE(a2.pValue);

    const Group three = MakeGroup(3, Repeat("110", 3));
    const AgreementFigures a3 = ComputeAgreement(three.state.PairCountMatrix, 3, 3);
    EXPECT_EQ(a3.sigma, 9);
    EXPECT_DOUBLE_EQ(*a3.u, 1);
    EXPECT_DOUBLE_EQ(*a3.minimum, -1.0 / 3);
    EXPECT_DOUBLE_EQ(*a3.chiSquare, 36);
    EXPECT_DOUBLE_EQ(*a3.df, 18);
    EXPECT_NEAR(*a3.pValue, ChiSquareUpperTail(36, 18), 1e-15);
}

TEST(Agreement, OneExpertHasNoCoefficient) {
    const Group g = MakeGroup(4, {"101100"});
    const AgreementFigures a = ComputeAgreement(g.state.PairCountMatrix, 1, 4);
    EXPECT_EQ(a.sigma, 0);
    EXPECT_FALSE(a.u);
    EXPECT_FALSE(a.minimum);
    EXPECT_FALSE(a.chiSquare);
    EXPECT_FALSE(a.pValue);
}

TEST(Agreement, MinimumIsReachedByAnEvenSplit) {
    // Four experts, two against two in every pair: the least agreement four experts allow.
    const Group g = MakeGroup(3, {"111", "111", "000", "000"});
    const AgreementFigures a = ComputeAgreement(g.state.PairCountMatrix, 4, 3);
    // Each 2:2 split holds two agreeing pairs of experts out of six, so sigma is 6 of 18 and u =
    // 12 / 18 - 1 = -1/3.
    EXPECT_DOUBLE_EQ(*a.u, -1.0 / 3);
    EXPECT_DOUBLE_EQ(*a.minimum, -1.0 / 3);
    EXPECT_DOUBLE_EQ(*a.chiSquare, 3);
    EXPECT_DOUBLE_EQ(*a.df, 9);
}

struct FriedmanCase {
    const char* sample;
    // Negative when the case has no separate reference value; W is then checked only through
    // chiSquare / (m x df).
    double w;
    double chiSquare; // R: friedman.test on the experts' points
    int32_t df;
    double pValue;
};

TEST(RankConcordance, SamplesAgreeWithTheFriedmanTest) {
    const FriedmanCase cases[] = {
        {"Energy15", 0.5557, 1.167014423077e+02, 14, 2.778179681288e-18},
        {"Кофейня", -1, 1.179104477612e+01, 5, 3.776588224022e-02},
        {"Laptops", -1, 2.029629629630e+01, 4, 4.364334097070e-04},
    };
    for (const FriedmanCase& c : cases) {
        const SampleGroup g = LoadSampleGroup(c.sample);
        const RankConcordanceFigures r = ComputeRankConcordance(g.state);
        EXPECT_NEAR(*r.chiSquare, c.chiSquare, 1e-9) << c.sample;
        EXPECT_EQ(r.df, c.df);
        EXPECT_NEAR(*r.pValue, c.pValue, 1e-9 * c.pValue) << c.sample;
        EXPECT_NEAR(*r.w, c.chiSquare / (g.state.m * c.df), 1e-12);
        if (c.w >= 0) {
            EXPECT_NEAR(*r.w, c.w, 5e-5);
        }
    }
}

TEST(RankConcordance, TiesAreCorrected) {
    // Object 1 beats everything in both experts; objects 2 to 4 form a cycle: ranks 1 and three times 3.
    // Friedman with ties (R): chi-square 6 on 3 df, W = 1.
    const Group g = MakeGroup(4, Repeat("111101", 2));
    // The rank sums are 2, 6, 6, 6 around a mean of 5, so S = 12 and 12S = 144. The tie correction
    // lowers the divisor from 240 to 144; without it W would be 0.6.
    const RankConcordanceFigures r = ComputeRankConcordance(g.state);
    EXPECT_DOUBLE_EQ(*r.w, 1);
    EXPECT_DOUBLE_EQ(*r.chiSquare, 6);
}

TEST(RankConcordance, IsAbsentWhenNoExpertSeparatesTheObjects) {
    // Every expert answers in a cycle: all objects get one point.
    const Group g = MakeGroup(3, Repeat("101", 5));
    const RankConcordanceFigures r = ComputeRankConcordance(g.state);
    // With all ranks tied, the spread and the tie-corrected divisor are both 0, so W has no value,
    // while df is still n - 1.
    EXPECT_FALSE(r.w);
    EXPECT_FALSE(r.chiSquare);
    EXPECT_FALSE(r.pValue);
    EXPECT_EQ(r.df, 2);
}

} // namespace
} // namespace zevo::testing
