/*
 * Checks the number of circular triads in an expert's preferences and the exact distribution of
 * that number over all tournaments. Small tournaments are enumerated as bit masks to confirm the
 * null counts, and random experts have their triples walked one by one to confirm the number
 * derived from points. The enumeration itself calls ComputeExpertConsistency, so it rests on that
 * second check. Sample groups and worked point lists then cover p-values, zeta and sizes too small
 * to have either.
 */
#include "statistics/CircularTriads.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "MeasuresFixture.h"
#include "SampleGroups.h"

namespace zevo::testing {
namespace {

// The counts for 15 objects add up to 2^105, beyond 64 bits; __extension__ keeps pedantic builds
// from warning about the non-standard type.
__extension__ typedef unsigned __int128 Wide;

std::vector<Wide> Counts(int32_t n) {
    std::vector<Wide> counts;
    for (const WideCount& c : CircularTriadNullCounts(n)) {
        // The high half is widened before the shift, since shifting a 64-bit value by 64 is
        // undefined.
        counts.push_back((static_cast<Wide>(c.high) << 64) | c.low);
    }
    return counts;
}

// Every tournament on n objects visited: how many have each number of circular triads.
std::vector<Wide> CountByVisitingEveryTournament(int32_t n) {
    const int32_t pairs = n * (n - 1) / 2;
    std::vector<Wide> counts(static_cast<std::size_t>(MaxCircularTriads(n)) + 1, 0);
    // Each bit of the mask settles one pair, so 7 objects take 2^21 masks. The 32-bit mask needs
    // fewer than 32 pairs, which limits n to 8.
    for (uint32_t mask = 0; mask < (1u << pairs); ++mask) {
        std::vector<int32_t> points(static_cast<std::size_t>(n), 0);
        int32_t bit = 0;
        for (int32_t i = 0; i < n - 1; ++i) {
            for (int32_t j = i + 1; j < n; ++j) {
                // The bit index advances once per pair, in the order (0,1), (0,2) and so on; a set
                // bit gives the point to i, a clear one to j.
                ++points[(mask >> bit++) & 1u ? i : j];
            }
        }
        ++counts[static_cast<std::size_t>(ComputeExpertConsistency(points).circularTriads)];
    }
    return counts;
}

TEST(CircularTriadNullCounts, AreTheDistributionsOfEveryTournamentUpToSevenObjects) {
    for (int32_t n = 3; n <= 7; ++n) {
        EXPECT_TRUE(Counts(n) == CountByVisitingEveryTournament(n)) << n;
    }
}

TEST(CircularTriadNullCounts, AreTheWorkedDistributions) {
    const std::vector<Wide> eightBegins = {40320, 80640, 228480, 403200, 954240, 1304576};
    const std::vector<Wide> eight = Counts(8);
    ASSERT_GE(eight.size(), eightBegins.size());
    EXPECT_TRUE(std::vector<Wide>(eight.begin(), eight.begin() + 6) == eightBegins);
    // Transitive tournaments: one per order of the objects.
    for (int32_t n = 3; n <= 15; ++n) {
        Wide factorial = 1;
        for (int32_t k = 2; k <= n; ++k) {
            factorial *= static_cast<Wide>(k);
        }
        EXPECT_TRUE(Counts(n).front() == factorial) << n;
    }
    EXPECT_NEAR(CircularTriadLowerTail(8, 13), 0.39027, 5e-6);
}

TEST(CircularTriadNullCounts, CoverEveryTournamentUpToTheMaximum) {
    for (int32_t n = 3; n <= 15; ++n) {
        const std::vector<Wide> counts = Counts(n);
        ASSERT_EQ(static_cast<int32_t>(counts.size()), MaxCircularTriads(n) + 1) << n;
        Wide total = 0;
        for (const Wide c : counts) {
            EXPECT_TRUE(c > 0) << n;
            total += c;
        }
        // Each of the n(n - 1) / 2 pairs can go two ways, so for n = 15 the counts must add up to
        // 2^105.
        EXPECT_TRUE(total == Wide{1} << (n * (n - 1) / 2)) << n;
        EXPECT_DOUBLE_EQ(CircularTriadLowerTail(n, MaxCircularTriads(n)), 1.0) << n;
    }
    EXPECT_TRUE(CircularTriadNullCounts(2).empty());
    EXPECT_TRUE(CircularTriadNullCounts(16).empty());
}

TEST(MaxCircularTriads, FollowsTheOddAndEvenFormulas) {
    // Indexed by n. Odd n gives n(n^2 - 1) / 24, as in 15 x 224 / 24 = 140; even n gives n(n^2 -
    // 4) / 24, as in 14 x 192 / 24 = 112.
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
                // A triple can be circular in two directions, i over j over k over i or the
                // reverse; the loops keep i < j < k, so no triple is counted twice.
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
            // The number of objects is taken from the length of the span, so the row has to be cut
            // to its first n scores.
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
        EXPECT_EQ(c.method, PValueMethod::Exact);
    }
}

TEST(ExpertConsistency, CoffeeShopSampleHasExactPValues) {
    const SampleGroup g = LoadSampleGroup("Кофейня");
    // 0.0220 is 6! / 2^15 = 720 / 32768, the smallest p-value six objects allow, reached when
    // there is no circular triad.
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
        // n = 8, c = 0: the 8! transitive tournaments of 2^28.
        {{7, 6, 5, 4, 3, 2, 1, 0}, 40320.0 / 268435456, PValueMethod::Exact},
        // n = 8, c = 13: the worked value, P(C <= 13).
        {{5, 5, 5, 4, 3, 3, 2, 1}, 104763008.0 / 268435456, PValueMethod::Exact},
    };
    for (const PValueCase& c : cases) {
        // The number of triads follows from the points alone, as n(n - 1)(2n - 1) / 12 less half
        // their sum of squares: for 4, 2, 2, 1, 1 that is 15 - 13 = 2.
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
        // Zeta would divide by this maximum of 0, so it has to be absent.
        EXPECT_FALSE(r.zeta);
        EXPECT_FALSE(r.pValue);
        EXPECT_FALSE(r.method);
    }
}

} // namespace
} // namespace zevo::testing
