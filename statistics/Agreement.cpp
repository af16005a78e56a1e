#include "statistics/Agreement.h"

#include <algorithm>
#include <array>

#include "statistics/Distributions.h"

namespace zevo {
namespace {

int64_t Choose2(int64_t k) {
    return k * (k - 1) / 2;
}

} // namespace

AgreementFigures ComputeAgreement(const CountMatrix& pairCounts, int32_t m, int32_t n) {
    AgreementFigures result;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            if (i != j) {
                result.sigma += Choose2(pairCounts[i][j]);
            }
        }
    }
    const int64_t pairs = Choose2(n);
    const int64_t expertPairs = Choose2(m);
    if (m < 2 || pairs == 0) {
        return result;
    }
    const double sigma = static_cast<double>(result.sigma);
    result.u = 2 * sigma / (static_cast<double>(expertPairs) * static_cast<double>(pairs)) - 1;
    result.minimum = m % 2 == 0 ? -1.0 / (m - 1) : -1.0 / m;
    if (m < 3) {
        return result;
    }
    const double md = m;
    const double expected =
        0.5 * static_cast<double>(pairs) * static_cast<double>(expertPairs) * (md - 3) / (md - 2);
    result.chiSquare = 4 / (md - 2) * (sigma - expected);
    result.df = static_cast<double>(pairs) * md * (md - 1) / ((md - 2) * (md - 2));
    result.pValue = ChiSquareUpperTail(*result.chiSquare, *result.df);
    return result;
}

RankConcordanceFigures ComputeRankConcordance(const AnalysisState& state) {
    const int32_t m = state.m;
    const int32_t n = state.n;
    RankConcordanceFigures result;
    result.df = n > 1 ? n - 1 : 0;
    // Rank sums kept doubled, so that mid-ranks stay integers.
    std::array<int64_t, MaxObjects> twiceRankSums{};
    int64_t ties = 0; // sum over experts and tie groups of t^3 - t
    for (int32_t e = 0; e < m; ++e) {
        const auto& points = state.ScoreMatrix[e];
        for (int32_t i = 0; i < n; ++i) {
            int32_t below = 0;
            int32_t equal = 0;
            for (int32_t j = 0; j < n; ++j) {
                below += points[j] < points[i] ? 1 : 0;
                equal += points[j] == points[i] ? 1 : 0;
            }
            // The mid-rank of a tie group of t starting after `below` objects is below + (t + 1)/2.
            twiceRankSums[i] += 2 * below + equal + 1;
            // Each member of a group of t adds t^2 - 1, so the group adds t^3 - t.
            ties += static_cast<int64_t>(equal) * equal - 1;
        }
    }
    const int64_t nn = n;
    const int64_t mm = m;
    const int64_t denominator = mm * mm * (nn * nn * nn - nn) - mm * ties;
    // One expert's ranking agrees with itself by definition: W would be 1 with nothing to test.
    if (n < 2 || m < 2 || denominator <= 0) {
        return result;
    }
    // S = sum (R_i - m(n+1)/2)^2; with doubled rank sums, 4S = sum (2R_i - m(n+1))^2.
    int64_t fourS = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t d = twiceRankSums[i] - mm * (nn + 1);
        fourS += d * d;
    }
    result.w = 3.0 * static_cast<double>(fourS) / static_cast<double>(denominator);
    result.chiSquare = static_cast<double>(m) * (n - 1) * *result.w;
    result.pValue = ChiSquareUpperTail(*result.chiSquare, result.df);
    return result;
}

} // namespace zevo
