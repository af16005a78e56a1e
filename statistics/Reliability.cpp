#include "statistics/Reliability.h"

#include <array>
#include <cmath>

namespace zevo {
namespace {

// Below this variance of the centred abilities all objects count as equal.
constexpr double kNoSpread = 1e-20;

void AddSeparation(std::span<const double> abilities, const std::vector<std::vector<double>>& v,
                   ReliabilityFigures& r) {
    const std::size_t n = abilities.size();
    if (n < 2 || v.size() != n) {
        return;
    }
    double mean = 0;
    double covarianceMean = 0;
    std::vector<double> rowMeans(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        mean += abilities[i];
        for (std::size_t j = 0; j < n; ++j) {
            rowMeans[i] += v[i][j];
        }
        rowMeans[i] /= static_cast<double>(n);
        covarianceMean += rowMeans[i];
    }
    mean /= static_cast<double>(n);
    covarianceMean /= static_cast<double>(n);
    double s2 = 0;
    double mse = 0;
    for (std::size_t i = 0; i < n; ++i) {
        s2 += (abilities[i] - mean) * (abilities[i] - mean);
        // The variance of the centred ability: (C V C)_ii with C = I - 11^T/n.
        mse += v[i][i] - 2 * rowMeans[i] + covarianceMean;
    }
    s2 /= static_cast<double>(n - 1);
    mse /= static_cast<double>(n);
    if (!(s2 >= kNoSpread) || !(mse > 0)) {
        return;
    }
    r.ssr = (s2 - mse) / s2;
    r.separation = std::sqrt(std::max(s2 - mse, 0.0) / mse);
}

// Twice the points each expert gave each object: whole numbers also when judgements are ties.
using Row = std::array<int32_t, MaxObjects>;

// The Spearman-Brown corrected correlation of the halves' totals, summed over the splits that count:
// Pearson's r in whole numbers, so that constant totals and r = -1 are recognised exactly. The second
// half's sums follow from the first's and the totals', so a split costs three sums over the objects.
struct SplitSums {
    const std::vector<Row>& points;
    const Row& totals;
    int32_t n;
    int64_t sumT = 0;  // sum of the totals
    int64_t sumTT = 0; // sum of their squares
    double sum = 0;
    int32_t counted = 0;

    void Add(const Row& first) {
        int32_t sx = 0, sxx = 0, stx = 0;
        for (int32_t k = 0; k < n; ++k) {
            sx += first[k];
            sxx += first[k] * first[k];
            stx += totals[k] * first[k];
        }
        const int64_t sy = sumT - sx;
        const int64_t syy = sumTT - 2 * int64_t{stx} + sxx;
        const int64_t sxy = int64_t{stx} - sxx;
        const int64_t cxx = n * int64_t{sxx} - int64_t{sx} * sx;
        const int64_t cyy = n * syy - sy * sy;
        const int64_t cxy = n * sxy - sx * sy;
        if (cxx <= 0 || cyy <= 0) {
            return;
        }
        const double r =
            static_cast<double>(cxy) / std::sqrt(static_cast<double>(cxx) * static_cast<double>(cyy));
        // r = -1 exactly when cxy^2 = cxx cyy with cxy < 0; compared in doubles, which hold these products
        // exactly for up to 15 experts and objects.
        if (cxy < 0 && static_cast<double>(cxy) * static_cast<double>(cxy) ==
                           static_cast<double>(cxx) * static_cast<double>(cyy)) {
            return;
        }
        sum += 2 * r / (1 + r);
        ++counted;
    }

    // Every way to take `left` more experts from `next` on into the half whose totals are `first`.
    void Choose(int32_t next, int32_t left, const Row& first) {
        if (left == 0) {
            Add(first);
            return;
        }
        const auto m = static_cast<int32_t>(points.size());
        for (int32_t e = next; e <= m - left; ++e) {
            Row grown = first;
            for (int32_t k = 0; k < n; ++k) {
                grown[k] += points[e][k];
            }
            Choose(e + 1, left - 1, grown);
        }
    }
};

// Every split of the m experts into halves of floor(m/2) and ceil(m/2), each once: the smaller half is
// chosen (for even m, the half that holds expert 0). Their number grows as C(m, m/2), so the figure is
// left out beyond the program's 15 experts.
void AddSplitHalf(std::span<const ScoredJudgement> judgements, int32_t m, int32_t n, ReliabilityFigures& r) {
    if (m < 2 || m > MaxExperts || n < 2 || n > MaxObjects) {
        return;
    }
    std::vector<Row> points(static_cast<std::size_t>(m), Row{});
    Row totals{};
    for (const ScoredJudgement& j : judgements) {
        const auto twice = static_cast<int32_t>(std::lround(2 * j.outcome));
        points[j.expert][j.first] += twice;
        points[j.expert][j.second] += 2 - twice;
        totals[j.first] += twice;
        totals[j.second] += 2 - twice;
    }
    SplitSums sums{points, totals, n};
    for (int32_t k = 0; k < n; ++k) {
        sums.sumT += totals[k];
        sums.sumTT += int64_t{totals[k]} * totals[k];
    }
    const int32_t half = m / 2;
    if (m % 2 == 0) {
        sums.Choose(1, half - 1, points[0]);
    } else {
        sums.Choose(0, half, Row{});
    }
    if (sums.counted > 0) {
        r.splitHalf = sums.sum / sums.counted;
        r.splits = sums.counted;
    }
}

} // namespace

ReliabilityFigures ComputeReliability(std::span<const ScoredJudgement> judgements, int32_t m,
                                      std::span<const double> abilities,
                                      const std::vector<std::vector<double>>& covariance) {
    ReliabilityFigures r;
    AddSeparation(abilities, covariance, r);
    AddSplitHalf(judgements, m, static_cast<int32_t>(abilities.size()), r);
    return r;
}

} // namespace zevo
