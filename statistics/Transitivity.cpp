/*
 * Counts how often the group's pairwise preferences fail to carry over from i to j to k. Shares
 * first reduces the judgements to a matrix of preference shares, with an empty entry for the
 * diagonal and for pairs without judgements. ComputeTransitivity then walks the ordered triples of
 * that matrix and tests the direct share of i over k against three thresholds of rising
 * strictness.
 */
#include "statistics/Transitivity.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zevo {
namespace {

constexpr std::size_t kMostViolationsListed = 100;

// [i][j] = the share preferring i to j. Each share is one correctly rounded division of small integers
// (or halves), so equal shares compare equal and unequal ones keep their order.
std::vector<std::vector<std::optional<double>>> Shares(std::span<const ScoredJudgement> judgements, int32_t n) {
    // The object indices in the judgements address the matrices directly, so they must lie in
    // 0..n-1.
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::vector<double>> wins(size, std::vector<double>(size, 0.0));
    std::vector<std::vector<int32_t>> trials(size, std::vector<int32_t>(size, 0));
    for (const ScoredJudgement& j : judgements) {
        // Both directions are filled from one judgement, so the two shares of a pair add up to 1.
        // Outcomes 1, 0.5 and 0 give 1.5 wins in 3 trials, a share of 0.5 each way.
        wins[j.first][j.second] += j.outcome;
        wins[j.second][j.first] += 1 - j.outcome;
        ++trials[j.first][j.second];
        ++trials[j.second][j.first];
    }
    std::vector<std::vector<std::optional<double>>> shares(size, std::vector<std::optional<double>>(size));
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = 0; j < size; ++j) {
            if (i != j && trials[i][j] > 0) {
                shares[i][j] = wins[i][j] / trials[i][j];
            }
        }
    }
    return shares;
}

} // namespace

TransitivityFigures ComputeTransitivity(std::span<const ScoredJudgement> judgements, int32_t n) {
    TransitivityFigures t;
    // No triple exists below three objects; returning here also keeps a negative n from being cast
    // to a huge size.
    if (n < 3) {
        return t;
    }
    const auto s = Shares(judgements, n);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            // A share of exactly 0.5 passes, so a tied pair is followed in both directions: three
            // objects all tied give 6 chains and no violation.
            if (j == i || !s[i][j] || *s[i][j] < 0.5) {
                continue;
            }
            for (int32_t k = 0; k < n; ++k) {
                if (k == i || k == j || !s[j][k] || *s[j][k] < 0.5 || !s[i][k]) {
                    continue;
                }
                ++t.chains;
                const double direct = *s[i][k];
                // Shares 0.6 and 0.8 with a direct 0.7 break the strong condition alone. A direct
                // share below 0.5 breaks all three, since both links are at least 0.5, so weak <=
                // moderate <= strong.
                if (direct < 0.5) {
                    ++t.weak;
                    // The cap limits the list, while the count above goes on.
                    if (t.weakViolations.size() < kMostViolationsListed) {
                        t.weakViolations.push_back({i, j, k});
                    }
                }
                t.moderate += direct < std::min(*s[i][j], *s[j][k]) ? 1 : 0;
                t.strong += direct < std::max(*s[i][j], *s[j][k]) ? 1 : 0;
            }
        }
    }
    return t;
}

} // namespace zevo
