#include "statistics/EntropyBaseline.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <pcg_random.hpp>
#include <thread>

#include "MeasuresFixture.h"
#include "SampleGroups.h"
#include "statistics/Statistics.h"

namespace zevo::testing {
namespace {

TEST(EntropyBaseline, SimulatesTheSameGroupsEveryTime) {
    const std::vector<double> a = SimulateEntropyConcordance(6, 5, 2000);
    const std::vector<double> b = SimulateEntropyConcordance(6, 5, 2000);
    ASSERT_EQ(a.size(), 2000u);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    EXPECT_GE(a.front(), 0);
    EXPECT_LE(a.back(), 1);
}

// The simulation's groups decoded from the same coins and analysed by the report's own concordance.
std::vector<double> SimulateThroughTheReport(int32_t m, int32_t n, int32_t samples) {
    const int32_t pairs = n * (n - 1) / 2;
    const int32_t words = (pairs + 63) / 64; // an expert's words
    const int32_t streams = kEntropyBaselineStreams;
    std::vector<double> values;
    for (int32_t block = 0; block < kEntropyBaselineBlocks; ++block) {
        std::vector<pcg64> random;
        for (int32_t s = 0; s < streams; ++s) {
            random.emplace_back(kEntropyBaselineSeed, static_cast<uint64_t>(streams * block + s));
        }
        const int64_t first = int64_t{samples} * block / kEntropyBaselineBlocks;
        const int64_t last = int64_t{samples} * (block + 1) / kEntropyBaselineBlocks;
        for (int64_t k = first; k < last; ++k) {
            // Whole rounds of a word from each stream; the words past the last expert are not used.
            std::vector<uint64_t> coins;
            while (static_cast<int32_t>(coins.size()) < m * words || coins.size() % streams != 0) {
                coins.push_back(random[coins.size() % streams]());
            }
            std::vector<std::string> answers;
            for (int32_t e = 0; e < m; ++e) {
                std::string a;
                for (int32_t pair = 0; pair < pairs; ++pair) {
                    const uint64_t word = coins[static_cast<std::size_t>(e * words + pair / 64)];
                    a += (word >> (pair % 64)) & 1u ? '1' : '0';
                }
                answers.push_back(a);
            }
            values.push_back(static_cast<double>(MakeGroup(n, answers).concordance.W));
        }
    }
    std::sort(values.begin(), values.end());
    return values;
}

// The figures come from the generator's words alone: these values hold on every platform and for any
// number of threads (the Windows build runs this test too).
TEST(EntropyBaseline, GivesTheSameValuesOnEveryPlatform) {
    const std::vector<double> w = SimulateEntropyConcordance(15, 15);
    const EntropyBaselineFigures f = SummariseEntropyBaseline(w, 0.343);
    ASSERT_EQ(w.size(), 20000u);
    EXPECT_DOUBLE_EQ(w.front(), 0.30442082544344762);
    EXPECT_DOUBLE_EQ(w[10000], 0.36470913585914644);
    EXPECT_DOUBLE_EQ(w.back(), 0.43501176403689523);
    EXPECT_DOUBLE_EQ(f.mean, 0.36496458682421867);
    EXPECT_DOUBLE_EQ(f.quantile95, 0.39304950159511709);
    EXPECT_EQ(f.atLeast, 18123);
}

TEST(EntropyBaseline, IsTheReportsConcordanceOfTheSimulatedGroups) {
    for (const auto& [m, n] : {std::pair{3, 5}, std::pair{4, 15}, std::pair{15, 4}, std::pair{2, 2}}) {
        const std::vector<double> fast = SimulateEntropyConcordance(m, n, 100);
        const std::vector<double> direct = SimulateThroughTheReport(m, n, 100);
        ASSERT_EQ(fast.size(), direct.size());
        for (std::size_t k = 0; k < fast.size(); ++k) {
            EXPECT_NEAR(fast[k], direct[k], 1e-12) << m << " x " << n << ", " << k;
        }
    }
}

TEST(EntropyBaseline, TwoExpertsOnTwoObjectsEitherAgreeOrNot) {
    // The experts agree (W = 1) or differ (W = 0), each with probability one half.
    const std::vector<double> w = SimulateEntropyConcordance(2, 2);
    ASSERT_EQ(static_cast<int32_t>(w.size()), kEntropyBaselineSamples);
    for (const double v : w) {
        EXPECT_TRUE(std::fabs(v) < 1e-12 || std::fabs(v - 1) < 1e-12) << v;
    }
    const EntropyBaselineFigures f = SummariseEntropyBaseline(w, 1);
    EXPECT_NEAR(f.mean, 0.5, 0.02);
    EXPECT_NEAR(f.quantile95, 1, 1e-12);
    // A simulated value equal to the observed one counts, even a rounding hair below it.
    EXPECT_NEAR(f.pValue, 0.5, 0.02);
    EXPECT_EQ(SummariseEntropyBaseline(w, 1 + 5e-10).pValue, f.pValue);
    EXPECT_EQ(SummariseEntropyBaseline(w, 0).pValue, 1);
}

TEST(EntropyBaseline, MatchesTheExactDistributionOfTheReportsConcordance) {
    // Every pair of answers of two experts on four objects (2^12 groups), each concordance from the
    // report's own computation, against the simulated shares P(W >= w) for every value w.
    std::vector<double> exact;
    for (int32_t a = 0; a < 64; ++a) {
        for (int32_t b = 0; b < 64; ++b) {
            auto answer = [](int32_t bits) {
                std::string s;
                for (int k = 0; k < 6; ++k) {
                    s += (bits >> k) & 1 ? '1' : '0';
                }
                return s;
            };
            exact.push_back(static_cast<double>(MakeGroup(4, {answer(a), answer(b)}).concordance.W));
        }
    }
    std::sort(exact.begin(), exact.end());
    const std::vector<double> simulated = SimulateEntropyConcordance(2, 4);
    for (const double w : exact) {
        const double share = SummariseEntropyBaseline(exact, w).pValue;
        // Four standard errors of a share estimated from 20000 groups.
        const double tolerance = 4 * std::sqrt(share * (1 - share) / kEntropyBaselineSamples) + 1e-12;
        EXPECT_NEAR(SummariseEntropyBaseline(simulated, w).pValue, share, tolerance) << w;
    }
}

TEST(EntropyBaseline, OneExpertAlwaysAgreesWithHimself) {
    const EntropyBaselineFigures f = SummariseEntropyBaseline(SimulateEntropyConcordance(1, 7, 500), 1);
    EXPECT_EQ(f.samples, 500);
    EXPECT_NEAR(f.mean, 1, 1e-12);
    EXPECT_NEAR(f.quantile95, 1, 1e-12);
    EXPECT_EQ(f.pValue, 1);
}

TEST(EntropyBaseline, SummaryUsesTheOrderStatistics) {
    std::vector<double> values(100);
    for (int k = 0; k < 100; ++k) {
        values[k] = k / 100.0;
    }
    const EntropyBaselineFigures f = SummariseEntropyBaseline(values, 0.9);
    EXPECT_DOUBLE_EQ(f.quantile95, 0.94); // the 95th of 100
    EXPECT_NEAR(f.mean, 0.495, 1e-12);
    // 10 of 100 at or above 0.9, and the observed group itself: 11 of 101.
    EXPECT_EQ(f.atLeast, 10);
    EXPECT_DOUBLE_EQ(f.pValue, 11.0 / 101);
    const EntropyBaselineFigures above = SummariseEntropyBaseline(values, 2);
    EXPECT_EQ(above.atLeast, 0);
    EXPECT_DOUBLE_EQ(above.pValue, 1.0 / 101); // never 0
    EXPECT_EQ(SummariseEntropyBaseline({}, 0.5).samples, 0);
}

TEST(EntropyBaseline, EnergySampleIsBelowChance) {
    // Coin-tossing experts score about 0.365 on average, above the real panel's 0.343.
    const SampleGroup g = LoadSampleGroup("Energy15");
    const StatisticsResults r = ComputeStatistics(g.state, g.concordance);
    ASSERT_TRUE(r.entropyBaseline);
    EXPECT_EQ(r.entropyBaseline->samples, kEntropyBaselineSamples);
    EXPECT_NEAR(r.entropyBaseline->observed, 0.343, 5e-4);
    EXPECT_NEAR(r.entropyBaseline->mean, 0.365, 2e-3);
    EXPECT_GT(r.entropyBaseline->quantile95, r.entropyBaseline->mean);
    EXPECT_GT(r.entropyBaseline->pValue, 0.9);
}

TEST(EntropyBaselineCache, SimulatesEachSizeOnceAndServesThreads) {
    EntropyBaselineCache cache;
    const std::vector<double>* seen[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] { seen[t] = &cache.Samples(3, 4); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const auto* s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    EXPECT_EQ(*seen[0], SimulateEntropyConcordance(3, 4));
    EXPECT_NE(&cache.Samples(4, 3), seen[0]);
}

} // namespace
} // namespace zevo::testing
