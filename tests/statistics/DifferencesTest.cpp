#include "statistics/Differences.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace zevo::testing {
namespace {

struct DifferenceCase {
    const char* what;
    std::vector<double> abilities;
    double variance; // of each ability; the covariances are a tenth of it
    std::vector<std::vector<double>> covariance = {}; // or this one
    int32_t apart = -1; // the ordered pairs told apart, where the case fixes it
};

std::vector<double> Spaced(int32_t n, double step) {
    std::vector<double> a(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        a[k] = step * k;
    }
    return a;
}

std::vector<double> Drawn(int32_t n, double spread) {
    std::mt19937 random(static_cast<unsigned>(n));
    std::normal_distribution<double> draw(0, spread);
    std::vector<double> a(static_cast<std::size_t>(n));
    for (double& x : a) {
        x = draw(random);
    }
    return a;
}

const DifferenceCase kCases[] = {
    // Equal spacing and variances: every distance has one p-value, shared by many pairs.
    {"ties at every distance", Spaced(25, 0.35), 0.04},
    {"drawn", Drawn(40, 1.0), 0.05},
    {"none told apart", Drawn(12, 0.01), 1.0, {}, 0},
    // Differences of hundreds of standard errors: p-values of 0, all told apart.
    {"p-values of zero", Spaced(9, 50.0), 0.01, {}, 72},
    {"two objects", {0.0, 3.0}, 0.1, {}, 2},
    // p-values of 0.0174, 0.024 and 0.024: 3 x 0.0174 is above 0.05 already, so none is told apart (with
    // one pair fewer counted at each step all three would be).
    {"at the first step's bound",
     {0.0, 1.0, 2.0},
     0,
     {{1, 0.9019, 0.6466}, {0.9019, 1, 0.9019}, {0.6466, 0.9019, 1}},
     0},
};

// The bound that only sorts the p-values near alpha tells apart exactly the pairs whose Holm-adjusted
// p-value is below alpha; the lighter detail keeps the same signs and rank intervals.
TEST(Differences, SignsAgreeWithTheAdjustedPValues) {
    for (const DifferenceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::size_t n = c.abilities.size();
        std::vector<std::vector<double>> v = c.covariance;
        if (v.empty()) {
            v.assign(n, std::vector<double>(n, c.variance / 10));
            for (std::size_t i = 0; i < n; ++i) {
                v[i][i] = c.variance;
            }
        }
        const DifferenceFigures whole = ComputeDifferences(c.abilities, v);
        const DifferenceFigures signs = ComputeDifferences(c.abilities, v, 0.05, DifferenceDetail::Signs);
        EXPECT_TRUE(signs.z.empty() && signs.pValues.empty() && signs.adjustedPValues.empty());
        EXPECT_EQ(signs.significant, whole.significant);
        EXPECT_EQ(signs.rankIntervals, whole.rankIntervals);
        int32_t apart = 0;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                if (i == j) {
                    EXPECT_FALSE(whole.significant[i][j]);
                    continue;
                }
                const bool real = *whole.adjustedPValues[i][j] < 0.05;
                const int32_t sign = !real ? 0 : (*whole.z[i][j] > 0 ? 1 : -1);
                EXPECT_EQ(*whole.significant[i][j], sign) << i << " " << j;
                apart += real ? 1 : 0;
            }
        }
        if (c.apart >= 0) {
            EXPECT_EQ(apart, c.apart);
        } else {
            EXPECT_GT(apart, 0);
            EXPECT_LT(apart, static_cast<int32_t>(n * (n - 1)));
        }
    }
}

} // namespace
} // namespace zevo::testing
