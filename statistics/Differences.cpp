#include "statistics/Differences.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "statistics/Distributions.h"

namespace zevo {
namespace {

template <typename T> std::vector<std::vector<std::optional<T>>> Square(std::size_t n) {
    return std::vector<std::vector<std::optional<T>>>(n, std::vector<std::optional<T>>(n));
}

// The pairs i < j row by row, with each one's z and two-sided p-value.
struct PairTests {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<double> z;
    std::vector<double> p;
};

// The Wald test of object i against j: z, and the two-sided p-value.
std::pair<double, double> TestPair(std::span<const double> abilities, const std::vector<std::vector<double>>& v,
                                   std::size_t i, std::size_t j) {
    const double variance = v[i][i] + v[j][j] - 2 * v[i][j];
    const double z = variance > 0 ? (abilities[i] - abilities[j]) / std::sqrt(variance) : 0.0;
    return {z, std::min(1.0, 2 * NormalUpperTail(std::fabs(z)))};
}

PairTests TestPairs(std::span<const double> abilities, const std::vector<std::vector<double>>& v) {
    const auto n = static_cast<int32_t>(abilities.size());
    PairTests t;
    const std::size_t count = static_cast<std::size_t>(n) * (n - 1) / 2;
    t.pairs.reserve(count);
    t.z.reserve(count);
    t.p.reserve(count);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            const auto [z, p] = TestPair(abilities, v, i, j);
            t.pairs.emplace_back(i, j);
            t.z.push_back(z);
            t.p.push_back(p);
        }
    }
    return t;
}

// Holm's step-down at level alpha over the m p-values sorted up, p_(1) <= ... <= p_(m): p_(k) is
// rejected, with all before it, while (m - k + 1) p_(k) < alpha. The pairs told apart are exactly those
// with a p-value below the first p_(k) that is not rejected (an equal one before it would not be either).
// Few need sorting for that: one below alpha / m is rejected at any rank; one of alpha or more at none;
// and with c of them below alpha, one below alpha has a rank of at most c, so a multiplier of at least
// m - c + 1, and is not rejected at any rank it can have when (m - c + 1) p >= alpha. Only those in
// between are sorted and walked. Returns the bound: alpha when every p-value below alpha is rejected.
double HolmBound(const std::vector<double>& p, double alpha) {
    const std::size_t m = p.size();
    const auto below = static_cast<std::size_t>(std::ranges::count_if(p, [alpha](double x) { return x < alpha; }));
    const auto least = static_cast<double>(m - below + 1);
    std::size_t rank = 0;
    std::vector<double> between;
    double notRejected = alpha; // the smallest p-value below alpha that no rank it can have rejects
    for (const double x : p) {
        if (static_cast<double>(m) * x < alpha) {
            ++rank;
        } else if (least * x < alpha) {
            between.push_back(x);
        } else if (x < alpha) {
            notRejected = std::min(notRejected, x);
        }
    }
    std::sort(between.begin(), between.end());
    for (const double x : between) {
        if (static_cast<double>(m - rank) * x >= alpha) {
            return x;
        }
        ++rank;
    }
    return notRejected;
}

// Holm's adjusted p-values, written into both cells of each pair: the running maximum of
// min(1, (m - k + 1) p_(k)), among equal values in pair order.
void AdjustByHolm(const PairTests& t, DifferenceFigures& d) {
    std::vector<std::pair<double, std::size_t>> order(t.p.size());
    for (std::size_t k = 0; k < t.p.size(); ++k) {
        order[k] = {t.p[k], k};
    }
    std::sort(order.begin(), order.end());
    double running = 0;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const auto [i, j] = t.pairs[order[rank].second];
        const double scaled = static_cast<double>(order.size() - rank) * order[rank].first;
        running = std::max(running, std::min(1.0, scaled));
        d.adjustedPValues[i][j] = running;
        d.adjustedPValues[j][i] = running;
    }
}

} // namespace

DifferenceFigures ComputeDifferences(std::span<const double> abilities,
                                     const std::vector<std::vector<double>>& v, double alpha,
                                     DifferenceDetail detail) {
    DifferenceFigures d;
    d.alpha = alpha;
    const std::size_t n = abilities.size();
    if (v.size() != n) {
        return d;
    }
    const PairTests t = TestPairs(abilities, v);
    const double bound = HolmBound(t.p, alpha);
    d.significant = Square<int32_t>(n);
    d.rankIntervals.assign(n, {1, static_cast<int32_t>(n)});
    for (std::size_t k = 0; k < t.pairs.size(); ++k) {
        const auto [i, j] = t.pairs[k];
        const int32_t sign = !(t.p[k] < bound) ? 0 : (t.z[k] > 0 ? 1 : (t.z[k] < 0 ? -1 : 0));
        d.significant[i][j] = sign;
        d.significant[j][i] = -sign;
        // Above the other object: one rank fewer at worst for i; below it: one more at best.
        d.rankIntervals[i].first += sign == -1 ? 1 : 0;
        d.rankIntervals[i].second -= sign == 1 ? 1 : 0;
        d.rankIntervals[j].first += sign == 1 ? 1 : 0;
        d.rankIntervals[j].second -= sign == -1 ? 1 : 0;
    }
    if (detail == DifferenceDetail::Signs) {
        return d;
    }
    d.z = Square<double>(n);
    d.pValues = Square<double>(n);
    d.adjustedPValues = Square<double>(n);
    // The cells above the diagonal are the pairs' tests; each one below gets its own test, from the
    // covariance's own cell there.
    for (std::size_t k = 0; k < t.pairs.size(); ++k) {
        const auto [i, j] = t.pairs[k];
        d.z[i][j] = t.z[k];
        d.pValues[i][j] = t.p[k];
        std::tie(d.z[j][i], d.pValues[j][i]) = TestPair(abilities, v, j, i);
    }
    AdjustByHolm(t, d);
    return d;
}

} // namespace zevo
