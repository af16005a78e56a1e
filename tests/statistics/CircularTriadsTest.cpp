#include "statistics/CircularTriads.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "MeasuresFixture.h"
#include "SampleGroups.h"

namespace zevo::testing {
namespace {

TEST(CircularTriadNullCounts, AreTheWorkedDistributions) {
    const std::vector<int64_t> five = {120, 120, 240, 240, 280, 24};
    const std::vector<int64_t> six = {720, 960, 2240, 2880, 6240, 3648, 8640, 4800, 2640};
    const auto five_ = CircularTriadNullCounts(5);
    const auto six_ = CircularTriadNullCounts(6);
    EXPECT_EQ(std::vector<int64_t>(five_.begin(), five_.end()), five);
    EXPECT_EQ(std::vector<int64_t>(six_.begin(), six_.end()), six);
}

TEST(CircularTriadNullCounts, CoverEveryTournamentUpToTheMaximum) {
    for (int32_t n = 3; n <= 7; ++n) {
        const auto counts = CircularTriadNullCounts(n);
        ASSERT_EQ(static_cast<int32_t>(counts.size()), MaxCircularTriads(n) + 1) << n;
        int64_t total = 0;
        for (const int64_t c : counts) {
            EXPECT_GT(c, 0) << n;
            total += c;
        }
        EXPECT_EQ(total, int64_t{1} << (n * (n - 1) / 2)) << n;
    }
    EXPECT_TRUE(CircularTriadNullCounts(2).empty());
    EXPECT_TRUE(CircularTriadNullCounts(8).empty());
}

TEST(MaxCircularTriads, FollowsTheOddAndEvenFormulas) {
    const int32_t expected[] = {0, 0, 0, 1, 2, 5, 8, 14, 20, 30, 40, 55, 70, 91, 112, 140};
    for (int32_t n = 0; n <= 15; ++n) {
        EXPECT_EQ(MaxCircularTriads(n), expected[n]) << n;
    }
}

// Counts the triples of objects an expert's preferences make circular, one by one.
int32_t CountCircularTriples(const AnalysisState& s, int32_t e) {
    int32_t count = 0;
    const auto& p = s.PreferenceMatrix[e];
    for (int32_t i = 0; i < s.n; ++i) {
        for (int32_t j = i + 1; j < s.n; ++j) {
            for (int32_t k = j + 1; k < s.n; ++k) {
                const bool cycle = (p[i][j] && p[j][k] && p[k][i]) || (p[j][i] && p[k][j] && p[i][k]);
                count += cycle ? 1 : 0;
            }
        }
    }
    return count;
}

TEST(ExpertConsistency, CountsTheCircularTriplesOfRandomExperts) {
    std::mt19937 random(7);
    for (const int32_t n : {3, 4, 6, 9, 15}) {
        std::vector<std::string> answers;
        for (int e = 0; e < 5; ++e) {
            answers.push_back(AnswerOf(n, [&](int32_t, int32_t) { return random() % 2 == 0; }));
        }
        const Group g = MakeGroup(n, answers);
        for (int32_t e = 0; e < g.state.m; ++e) {
            const auto c = ComputeExpertConsistency(std::span(g.state.ScoreMatrix[e]).first(n));
            EXPECT_EQ(c.circularTriads, CountCircularTriples(g.state, e)) << "n " << n << " expert " << e;
            EXPECT_DOUBLE_EQ(*c.zeta, 1.0 - static_cast<double>(c.circularTriads) / MaxCircularTriads(n));
        }
    }
}

TEST(ExpertConsistency, EnergySampleHasTheClassicalCounts) {
    const SampleGroup g = LoadSampleGroup("Energy15");
    const int32_t expected[] = {7, 5, 10, 6, 44, 3, 5, 4, 5, 18, 0, 2, 5, 0, 7};
    ASSERT_EQ(g.state.m, 15);
    for (int32_t e = 0; e < 15; ++e) {
        const auto c = ComputeExpertConsistency(std::span(g.state.ScoreMatrix[e]).first(15));
        EXPECT_EQ(c.circularTriads, expected[e]) << e;
        EXPECT_EQ(c.maximum, 140);
        EXPECT_EQ(c.method, PValueMethod::ChiSquare);
    }
}

TEST(ExpertConsistency, CoffeeShopSampleHasExactPValues) {
    const SampleGroup g = LoadSampleGroup("Кофейня");
    const double expected[] = {0.398, 0.2075, 0.0220, 0.0220};
    ASSERT_EQ(g.state.m, 4);
    for (int32_t e = 0; e < 4; ++e) {
        const auto c = ComputeExpertConsistency(std::span(g.state.ScoreMatrix[e]).first(6));
        EXPECT_EQ(c.method, PValueMethod::Exact);
        EXPECT_NEAR(*c.pValue, expected[e], 5e-4) << e;
    }
}

struct PValueCase {
    std::vector<int32_t> points;
    double pValue;
    PValueMethod method;
};

TEST(ExpertConsistency, PValueIsTheLowerTailOfTheNullDistribution) {
    const PValueCase cases[] = {
        // n = 5, c = 0 and c = 2: (120) / 1024 and (120 + 120 + 240) / 1024.
        {{4, 3, 2, 1, 0}, 120.0 / 1024, PValueMethod::Exact},
        {{4, 2, 2, 1, 1}, 480.0 / 1024, PValueMethod::Exact},
        // The most circular tournament on 5 objects: every tournament has at most that many.
        {{2, 2, 2, 2, 2}, 1.0, PValueMethod::Exact},
        // n = 8, c = 0: chi-square 50 on 21 degrees of freedom (R: pchisq(50, 21, lower.tail = FALSE)).
        {{7, 6, 5, 4, 3, 2, 1, 0}, 3.648002972228e-04, PValueMethod::ChiSquare},
    };
    for (const PValueCase& c : cases) {
        const auto r = ComputeExpertConsistency(c.points);
        EXPECT_EQ(r.method, c.method);
        EXPECT_NEAR(*r.pValue, c.pValue, 1e-12 + 1e-9 * c.pValue) << r.circularTriads;
    }
}

TEST(ExpertConsistency, FewerThanThreeObjectsHaveNoZetaNorPValue) {
    for (const std::vector<int32_t>& points : {std::vector<int32_t>{1, 0}, std::vector<int32_t>{0}}) {
        const auto r = ComputeExpertConsistency(points);
        EXPECT_EQ(r.circularTriads, 0);
        EXPECT_EQ(r.maximum, 0);
        EXPECT_FALSE(r.zeta);
        EXPECT_FALSE(r.pValue);
        EXPECT_FALSE(r.method);
    }
}

} // namespace
} // namespace zevo::testing
