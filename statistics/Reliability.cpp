#include "statistics/Reliability.h"

#include <bit>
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

// Pearson's r of two vectors through sums that stay exact for the points of experts (multiples of 1/2):
// r = -1 and constant vectors are then recognised exactly. Absent for those.
std::optional<double> CorrelationOfHalves(std::span<const double> x, std::span<const double> y) {
    const auto n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        sx += x[k];
        sy += y[k];
        sxx += x[k] * x[k];
        syy += y[k] * y[k];
        sxy += x[k] * y[k];
    }
    const double cxx = n * sxx - sx * sx;
    const double cyy = n * syy - sy * sy;
    const double cxy = n * sxy - sx * sy;
    if (!(cxx > 0) || !(cyy > 0) || (cxy < 0 && cxy * cxy == cxx * cyy)) {
        return std::nullopt;
    }
    return cxy / std::sqrt(cxx * cyy);
}

// Every split of the m experts into halves of floor(m/2) and ceil(m/2), each once: the smaller half's
// members as a bit mask (for even m, the half that holds expert 0).
void AddSplitHalf(std::span<const Judgement> judgements, int32_t m, int32_t n, ReliabilityFigures& r) {
    if (m < 2 || m > 31 || n < 2) {
        return;
    }
    const std::vector<std::vector<double>> points = PointsOfExperts(judgements, m, n);
    std::vector<double> totals(static_cast<std::size_t>(n), 0.0);
    for (const std::vector<double>& row : points) {
        for (int32_t k = 0; k < n; ++k) {
            totals[k] += row[k];
        }
    }
    const int32_t half = m / 2;
    const bool even = m % 2 == 0;
    std::vector<double> first(static_cast<std::size_t>(n));
    std::vector<double> second(static_cast<std::size_t>(n));
    double sum = 0;
    int32_t counted = 0;
    for (uint32_t mask = 0; mask < (1u << m); ++mask) {
        if (std::popcount(mask) != half || (even && (mask & 1u) == 0)) {
            continue;
        }
        std::fill(first.begin(), first.end(), 0.0);
        for (int32_t e = 0; e < m; ++e) {
            if ((mask >> e) & 1u) {
                for (int32_t k = 0; k < n; ++k) {
                    first[k] += points[e][k];
                }
            }
        }
        for (int32_t k = 0; k < n; ++k) {
            second[k] = totals[k] - first[k];
        }
        if (const std::optional<double> rho = CorrelationOfHalves(first, second)) {
            sum += 2 * *rho / (1 + *rho);
            ++counted;
        }
    }
    if (counted > 0) {
        r.splitHalf = sum / counted;
        r.splits = counted;
    }
}

} // namespace

ReliabilityFigures ComputeReliability(std::span<const Judgement> judgements, int32_t m,
                                      std::span<const double> abilities,
                                      const std::vector<std::vector<double>>& covariance) {
    ReliabilityFigures r;
    AddSeparation(abilities, covariance, r);
    AddSplitHalf(judgements, m, static_cast<int32_t>(abilities.size()), r);
    return r;
}

} // namespace zevo
