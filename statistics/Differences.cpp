#include "statistics/Differences.h"

#include <algorithm>
#include <cmath>

#include "statistics/Distributions.h"

namespace zevo {
namespace {

template <typename T> std::vector<std::vector<std::optional<T>>> Square(std::size_t n) {
    return std::vector<std::vector<std::optional<T>>>(n, std::vector<std::optional<T>>(n));
}

// Holm's adjustment of the unordered pairs' p-values, written into both cells of each pair.
void AdjustByHolm(DifferenceFigures& d) {
    const std::size_t n = d.pValues.size();
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            pairs.emplace_back(i, j);
        }
    }
    // The p-values beside their pairs' positions, sorted by value and, among equal values, by position:
    // the order of a stable sort, without reaching into the matrix on every comparison (millions of
    // pairs for a large scale).
    std::vector<std::pair<double, std::size_t>> order(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        order[k] = {*d.pValues[pairs[k].first][pairs[k].second], k};
    }
    std::sort(order.begin(), order.end());
    double running = 0;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const auto [i, j] = pairs[order[rank].second];
        const double scaled = static_cast<double>(order.size() - rank) * order[rank].first;
        running = std::max(running, std::min(1.0, scaled));
        d.adjustedPValues[i][j] = running;
        d.adjustedPValues[j][i] = running;
    }
}

} // namespace

DifferenceFigures ComputeDifferences(std::span<const double> abilities,
                                     const std::vector<std::vector<double>>& v, double alpha) {
    DifferenceFigures d;
    d.alpha = alpha;
    const std::size_t n = abilities.size();
    if (v.size() != n) {
        return d;
    }
    d.z = Square<double>(n);
    d.pValues = Square<double>(n);
    d.adjustedPValues = Square<double>(n);
    d.significant = Square<int32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j) {
                continue;
            }
            const double variance = v[i][i] + v[j][j] - 2 * v[i][j];
            const double z = variance > 0 ? (abilities[i] - abilities[j]) / std::sqrt(variance) : 0.0;
            d.z[i][j] = z;
            d.pValues[i][j] = std::min(1.0, 2 * NormalUpperTail(std::fabs(z)));
        }
    }
    AdjustByHolm(d);
    d.rankIntervals.assign(n, {1, static_cast<int32_t>(n)});
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j) {
                continue;
            }
            const bool real = *d.adjustedPValues[i][j] < alpha;
            const int32_t sign = !real ? 0 : (*d.z[i][j] > 0 ? 1 : (*d.z[i][j] < 0 ? -1 : 0));
            d.significant[i][j] = sign;
            d.rankIntervals[i].first += sign == -1 ? 1 : 0;
            d.rankIntervals[i].second -= sign == 1 ? 1 : 0;
        }
    }
    return d;
}

} // namespace zevo
