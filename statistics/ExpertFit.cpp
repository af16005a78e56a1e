#include "statistics/ExpertFit.h"

#include <cmath>

#include "statistics/Distributions.h"

namespace zevo {
namespace {

// P(first preferred to second) on the logit scale and its complement, each computed directly: far apart
// abilities would round 1 - p to 0.
struct Probabilities {
    double p;
    double q;
};

Probabilities WinProbability(double first, double second, ScaleLink link) {
    const double d = first - second;
    if (link == ScaleLink::Probit) {
        return Probabilities{NormalUpperTail(-d), NormalUpperTail(d)};
    }
    const double e = std::exp(-std::fabs(d));
    const double larger = 1 / (1 + e);
    const double smaller = e / (1 + e);
    return d >= 0 ? Probabilities{larger, smaller} : Probabilities{smaller, larger};
}

void AddResiduals(std::span<const ScoredJudgement> judgements, std::span<const double> abilities,
                  ScaleLink link, std::vector<ExpertFitFigures>& fit) {
    const std::size_t m = fit.size();
    std::vector<double> squares(m, 0.0);
    std::vector<double> variances(m, 0.0);
    std::vector<double> standardised(m, 0.0);
    std::vector<int32_t> counts(m, 0);
    for (const ScoredJudgement& j : judgements) {
        const auto [p, q] = WinProbability(abilities[j.first], abilities[j.second], link);
        const double variance = p * q;
        // x - p written so that it keeps its digits when p is close to 1.
        const double residual = j.outcome * q - (1 - j.outcome) * p;
        const double square = residual * residual;
        squares[j.expert] += square;
        variances[j.expert] += variance;
        // A probability within 1e-308 of 0 or 1 would make the term infinite: such a pair counts as fitted.
        standardised[j.expert] += variance > 0 ? square / variance : 0;
        ++counts[j.expert];
    }
    for (std::size_t e = 0; e < m; ++e) {
        if (counts[e] > 0 && variances[e] > 0) {
            fit[e].infit = squares[e] / variances[e];
            fit[e].outfit = standardised[e] / counts[e];
        }
    }
}

// An expert misfits when the infit lies above the mean plus twice the standard deviation of the infits,
// over the experts that have one (an expert whose pairs were all left out has none), at least three.
void MarkMisfits(std::vector<ExpertFitFigures>& fit) {
    double sum = 0;
    std::size_t count = 0;
    for (const ExpertFitFigures& f : fit) {
        if (f.infit) {
            sum += *f.infit;
            ++count;
        }
    }
    if (count < 3) {
        return;
    }
    const double mean = sum / static_cast<double>(count);
    double squares = 0;
    for (const ExpertFitFigures& f : fit) {
        squares += f.infit ? (*f.infit - mean) * (*f.infit - mean) : 0;
    }
    const double sd = std::sqrt(squares / static_cast<double>(count - 1));
    for (ExpertFitFigures& f : fit) {
        f.misfit = f.infit && *f.infit > mean + 2 * sd;
    }
}

// Key of the unordered pair {a, b}.
std::size_t PairKey(int32_t a, int32_t b, int32_t n) {
    return a < b ? static_cast<std::size_t>(a * n + b) : static_cast<std::size_t>(b * n + a);
}

// The judgement's outcome for the smaller object of its pair.
double OutcomeForSmaller(const ScoredJudgement& j) {
    return j.first < j.second ? j.outcome : 1 - j.outcome;
}

void AddModalAgreement(std::span<const ScoredJudgement> judgements, int32_t n,
                       std::vector<ExpertFitFigures>& fit) {
    if (fit.size() < 3) {
        return;
    }
    // Per unordered pair: the sum of outcomes for its smaller object and the number of judgements.
    const auto cells = static_cast<std::size_t>(n * n);
    std::vector<double> sums(cells, 0.0);
    std::vector<int32_t> counts(cells, 0);
    for (const ScoredJudgement& j : judgements) {
        sums[PairKey(j.first, j.second, n)] += OutcomeForSmaller(j);
        ++counts[PairKey(j.first, j.second, n)];
    }
    std::vector<int32_t> agreed(fit.size(), 0);
    std::vector<int32_t> decided(fit.size(), 0);
    for (const ScoredJudgement& j : judgements) {
        const std::size_t key = PairKey(j.first, j.second, n);
        const double own = OutcomeForSmaller(j);
        // Twice the others' sum against their count: the others' majority without a division.
        const double others = 2 * (sums[key] - own) - (counts[key] - 1);
        if (others == 0) {
            continue;
        }
        ++decided[j.expert];
        if ((others > 0 && own > 0.5) || (others < 0 && own < 0.5)) {
            ++agreed[j.expert];
        }
    }
    for (std::size_t e = 0; e < fit.size(); ++e) {
        if (decided[e] > 0) {
            fit[e].modalAgreement = static_cast<double>(agreed[e]) / decided[e];
        }
    }
}

void AddTauWithOthers(std::span<const ScoredJudgement> judgements, int32_t n,
                      std::vector<ExpertFitFigures>& fit) {
    const auto m = static_cast<int32_t>(fit.size());
    if (m < 2) {
        return;
    }
    const std::vector<std::vector<double>> points = PointsOfExperts(judgements, m, n);
    std::vector<double> totals(static_cast<std::size_t>(n), 0.0);
    for (const std::vector<double>& row : points) {
        for (int32_t k = 0; k < n; ++k) {
            totals[k] += row[k];
        }
    }
    std::vector<double> others(static_cast<std::size_t>(n));
    for (int32_t e = 0; e < m; ++e) {
        for (int32_t k = 0; k < n; ++k) {
            others[k] = totals[k] - points[e][k];
        }
        fit[e].tauWithOthers = KendallTauB(points[e], others);
    }
}

} // namespace

std::optional<double> KendallTauB(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = x.size();
    if (n < 2 || y.size() != n) {
        return std::nullopt;
    }
    int64_t concordant = 0;
    int64_t pairs = 0;
    int64_t tiedX = 0;
    int64_t tiedY = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            ++pairs;
            const double dx = x[i] - x[j];
            const double dy = y[i] - y[j];
            tiedX += dx == 0 ? 1 : 0;
            tiedY += dy == 0 ? 1 : 0;
            concordant += (dx > 0 && dy > 0) || (dx < 0 && dy < 0) ? 1 : 0;
            concordant -= (dx > 0 && dy < 0) || (dx < 0 && dy > 0) ? 1 : 0;
        }
    }
    if (tiedX == pairs || tiedY == pairs) {
        return std::nullopt;
    }
    return static_cast<double>(concordant) /
           std::sqrt(static_cast<double>(pairs - tiedX) * static_cast<double>(pairs - tiedY));
}

std::vector<ExpertFitFigures> ComputeExpertResiduals(std::span<const ScoredJudgement> judgements, int32_t m,
                                                     std::span<const double> abilities, ScaleLink link) {
    std::vector<ExpertFitFigures> fit(static_cast<std::size_t>(m > 0 ? m : 0));
    if (fit.empty() || abilities.size() < 2) {
        return fit;
    }
    AddResiduals(judgements, abilities, link, fit);
    MarkMisfits(fit);
    return fit;
}

std::vector<ExpertFitFigures> ComputeExpertFit(std::span<const ScoredJudgement> judgements, int32_t m,
                                               std::span<const double> abilities, ScaleLink link) {
    std::vector<ExpertFitFigures> fit = ComputeExpertResiduals(judgements, m, abilities, link);
    const auto n = static_cast<int32_t>(abilities.size());
    if (fit.empty() || n < 2) {
        return fit;
    }
    AddModalAgreement(judgements, n, fit);
    AddTauWithOthers(judgements, n, fit);
    return fit;
}

} // namespace zevo
