#include "statistics/ScaleModels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "statistics/Distributions.h"

namespace zevo {
namespace {

// Double precision is ample: the fits converge to 1e-12 relative with room to spare, and the double
// functions of the C library are several times faster than the extended ones.
using Real = double;

constexpr int32_t kMaxParameters = MaxObjects - 1;
constexpr int32_t kMaxIterations = 1000;
constexpr Real kTolerance = 1e-12;

using Vector = std::array<Real, kMaxParameters>;
using Matrix = std::array<Vector, kMaxParameters>;

// Replaces the symmetric positive definite p x p matrix `a` by its inverse (Cholesky); false when it is
// not positive definite.
bool InvertPositiveDefinite(Matrix& a, int32_t p) {
    Matrix l{};
    for (int32_t j = 0; j < p; ++j) {
        Real d = a[j][j];
        for (int32_t k = 0; k < j; ++k) {
            d -= l[j][k] * l[j][k];
        }
        if (!(d > 0) || !std::isfinite(d)) {
            return false;
        }
        l[j][j] = std::sqrt(d);
        for (int32_t i = j + 1; i < p; ++i) {
            Real s = a[i][j];
            for (int32_t k = 0; k < j; ++k) {
                s -= l[i][k] * l[j][k];
            }
            l[i][j] = s / l[j][j];
        }
    }
    // L^-1, lower triangular, then A^-1 = L^-T L^-1.
    Matrix li{};
    for (int32_t j = 0; j < p; ++j) {
        li[j][j] = 1 / l[j][j];
        for (int32_t i = j + 1; i < p; ++i) {
            Real s = 0;
            for (int32_t k = j; k < i; ++k) {
                s -= l[i][k] * li[k][j];
            }
            li[i][j] = s / l[i][i];
        }
    }
    for (int32_t i = 0; i < p; ++i) {
        for (int32_t j = 0; j <= i; ++j) {
            Real s = 0;
            for (int32_t k = i; k < p; ++k) {
                s += li[k][i] * li[k][j];
            }
            a[i][j] = s;
            a[j][i] = s;
        }
    }
    return true;
}

// One compared pair i < j: a_ij wins of i out of t comparisons.
struct Pair {
    int32_t i;
    int32_t j;
    Real wins;
    Real trials;
};

// The model's probability of i over j at linear predictor eta, its complement, the density f and the
// ratio f'/f of its derivative to it, all accurate in the tails.
struct LinkValues {
    Real p;
    Real q;
    Real f;
    Real slopeRatio;
};

LinkValues AtPredictor(ScaleLink link, Real eta) {
    LinkValues v;
    if (link == ScaleLink::Logit) {
        if (eta >= 0) {
            const Real e = std::exp(-eta);
            v.p = 1 / (1 + e);
            v.q = e / (1 + e);
        } else {
            const Real e = std::exp(eta);
            v.p = e / (1 + e);
            v.q = 1 / (1 + e);
        }
        v.f = v.p * v.q;
        v.slopeRatio = v.q - v.p;
    } else {
        v.p = NormalCdf(eta);
        v.q = NormalUpperTail(eta);
        v.f = NormalDensity(eta);
        v.slopeRatio = -eta;
    }
    return v;
}

// The parameter of object k (object 0 is the reference, fixed at 0).
Real Ability(const Vector& beta, int32_t k) {
    return k == 0 ? 0 : beta[static_cast<std::size_t>(k - 1)];
}

// Adds weight * x x^T to `info` for x = e_i - e_j over the free parameters.
void AddInformation(Matrix& info, int32_t i, int32_t j, Real weight) {
    const int32_t a = i - 1;
    const int32_t b = j - 1;
    if (a >= 0) {
        info[a][a] += weight;
    }
    if (b >= 0) {
        info[b][b] += weight;
    }
    if (a >= 0 && b >= 0) {
        info[a][b] -= weight;
        info[b][a] -= weight;
    }
}

// Adds term * x to `score` for x = e_i - e_j.
void AddScore(Vector& score, int32_t i, int32_t j, Real term) {
    if (i > 0) {
        score[i - 1] += term;
    }
    if (j > 0) {
        score[j - 1] -= term;
    }
}

// x^T V x for x = e_i - e_j.
Real QuadraticForm(const Matrix& v, int32_t i, int32_t j) {
    const int32_t a = i - 1;
    const int32_t b = j - 1;
    Real s = 0;
    if (a >= 0) {
        s += v[a][a];
    }
    if (b >= 0) {
        s += v[b][b];
    }
    if (a >= 0 && b >= 0) {
        s -= 2 * v[a][b];
    }
    return s;
}

// What one pass over the pairs gives at beta: the inverse of the expected information, the score
// (adjusted when the fit is bias-reduced) and the log-likelihood.
struct Evaluation {
    Matrix inverse{};
    Vector score{};
    Real logLikelihood = 0;
};

// False when the information is not positive definite (or a probability is 0 or 1).
bool Evaluate(ScaleLink link, const Pair* pairs, int32_t count, int32_t p, const Vector& beta,
              bool biasReduced, Evaluation& out) {
    Matrix info{};
    Vector score{};
    Real logLikelihood = 0;
    std::array<Real, MaxPairs> weights{};
    std::array<LinkValues, MaxPairs> values{};
    for (int32_t k = 0; k < count; ++k) {
        const Pair& pr = pairs[k];
        const LinkValues v = AtPredictor(link, Ability(beta, pr.i) - Ability(beta, pr.j));
        const Real pq = v.p * v.q;
        if (!(pq > 0)) {
            return false;
        }
        values[k] = v;
        weights[k] = pr.trials * v.f * v.f / pq;
        AddInformation(info, pr.i, pr.j, weights[k]);
        AddScore(score, pr.i, pr.j, v.f / pq * (pr.wins - pr.trials * v.p));
        const Real losses = pr.trials - pr.wins;
        logLikelihood +=
            (pr.wins > 0 ? pr.wins * std::log(v.p) : 0) + (losses > 0 ? losses * std::log(v.q) : 0);
    }
    out.inverse = info;
    if (!InvertPositiveDefinite(out.inverse, p)) {
        return false;
    }
    if (biasReduced) {
        for (int32_t k = 0; k < count; ++k) {
            const Pair& pr = pairs[k];
            const LinkValues& v = values[k];
            const Real hat = weights[k] * QuadraticForm(out.inverse, pr.i, pr.j);
            // The count of wins raised by (1/2) h d'/w, with d' = t f' and w = t f^2/(p q); its score
            // term f/(p q) times that is (1/2) h f'/f.
            AddScore(score, pr.i, pr.j, 0.5 * hat * v.slopeRatio);
        }
    }
    out.score = score;
    out.logLikelihood = logLikelihood;
    return true;
}

// The slope of the adjusted score at beta by forward differences; false when a shifted point fails.
bool SlopeByDifferences(ScaleLink link, const Pair* pairs, int32_t count, int32_t p, const Vector& beta,
                        const Vector& score, Matrix& slope) {
    Evaluation shifted;
    for (int32_t b = 0; b < p; ++b) {
        Vector moved = beta;
        const Real h = 1e-7 * std::max<Real>(1, std::fabs(beta[b]));
        moved[b] += h;
        if (!Evaluate(link, pairs, count, p, moved, true, shifted)) {
            return false;
        }
        for (int32_t a = 0; a < p; ++a) {
            slope[a][b] = (shifted.score[a] - score[a]) / h;
        }
    }
    return true;
}

// Solves slope * x = -score by Gaussian elimination with partial pivoting; false when singular.
bool SolveNewton(Matrix slope, const Vector& score, int32_t p, Vector& x) {
    Vector rhs{};
    for (int32_t a = 0; a < p; ++a) {
        rhs[a] = -score[a];
    }
    for (int32_t k = 0; k < p; ++k) {
        int32_t pivot = k;
        for (int32_t i = k + 1; i < p; ++i) {
            if (std::fabs(slope[i][k]) > std::fabs(slope[pivot][k])) {
                pivot = i;
            }
        }
        if (!(std::fabs(slope[pivot][k]) > 0)) {
            return false;
        }
        std::swap(slope[k], slope[pivot]);
        std::swap(rhs[k], rhs[pivot]);
        for (int32_t i = k + 1; i < p; ++i) {
            const Real r = slope[i][k] / slope[k][k];
            for (int32_t j = k; j < p; ++j) {
                slope[i][j] -= r * slope[k][j];
            }
            rhs[i] -= r * rhs[k];
        }
    }
    for (int32_t k = p - 1; k >= 0; --k) {
        Real s = rhs[k];
        for (int32_t j = k + 1; j < p; ++j) {
            s -= slope[k][j] * x[j];
        }
        x[k] = s / slope[k][k];
        if (!std::isfinite(x[k])) {
            return false;
        }
    }
    return true;
}

// The pairs of n objects that were compared at least once, i < j.
struct ComparedPairs {
    std::array<Pair, MaxPairs> pairs{};
    int32_t count = 0;
};

ComparedPairs CollectPairs(const CountMatrix& pairCounts, int32_t n) {
    ComparedPairs compared;
    for (int32_t i = 0; i < n - 1; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            const int32_t trials = pairCounts[i][j] + pairCounts[j][i];
            if (trials > 0) {
                compared.pairs[compared.count++] =
                    Pair{i, j, static_cast<Real>(pairCounts[i][j]), static_cast<Real>(trials)};
            }
        }
    }
    return compared;
}

// What the iteration solves: the model, its data and whether the score is bias-reduced.
struct Problem {
    ScaleLink link;
    const Pair* pairs;
    int32_t count;
    int32_t p;
    bool biasReduced;
};

struct Estimate {
    Vector beta{};
    int32_t iterations = 0;
};

// The maximum-likelihood fit climbs the likelihood; the bias-reduced one, which has no objective for the
// probit link, brings the adjusted score towards zero in the metric of the inverse information.
Real Merit(const Problem& problem, const Evaluation& e) {
    if (!problem.biasReduced) {
        return -e.logLikelihood;
    }
    Real m = 0;
    for (int32_t a = 0; a < problem.p; ++a) {
        for (int32_t b = 0; b < problem.p; ++b) {
            m += e.score[a] * e.inverse[a][b] * e.score[b];
        }
    }
    return m;
}

// The iteration's state between steps.
struct IterationState {
    Vector beta{};
    Evaluation at;
    Real merit = 0;
    bool newton = false;
    bool haveSlope = false;
    Matrix slope{};
};

// The step from the current estimate: Newton's with the slope by differences when close to a
// bias-reduced root, otherwise scoring's (the inverse information times the score).
Vector ProposeStep(const Problem& problem, IterationState& state) {
    Vector step{};
    if (state.newton) {
        if (!state.haveSlope) {
            state.haveSlope = SlopeByDifferences(problem.link, problem.pairs, problem.count, problem.p,
                                                 state.beta, state.at.score, state.slope);
        }
        if (state.haveSlope && SolveNewton(state.slope, state.at.score, problem.p, step)) {
            return step;
        }
        step = {};
    }
    for (int32_t a = 0; a < problem.p; ++a) {
        for (int32_t b = 0; b < problem.p; ++b) {
            step[a] += state.at.inverse[a][b] * state.at.score[b];
        }
    }
    return step;
}

// The point a step leads to, with its evaluation and merit; the step is halved while it makes things
// worse (up to 40 times). The factor taken, or nothing when no point along the step can be evaluated.
struct StepTaken {
    Vector next{};
    Evaluation at;
    Real merit = 0;
    Real factor = 1;
};

std::optional<StepTaken> TakeStep(const Problem& problem, const IterationState& state, const Vector& step) {
    StepTaken taken;
    for (int32_t halving = 0;; ++halving) {
        for (int32_t a = 0; a < problem.p; ++a) {
            taken.next[a] = state.beta[a] + taken.factor * step[a];
        }
        if (Evaluate(problem.link, problem.pairs, problem.count, problem.p, taken.next, problem.biasReduced,
                     taken.at)) {
            taken.merit = Merit(problem, taken.at);
            if (taken.merit <= state.merit + 1e-15 * std::fabs(state.merit) || halving == 40) {
                return taken;
            }
        } else if (halving == 40) {
            return std::nullopt;
        }
        taken.factor /= 2;
    }
}

// Scoring takes the expected information for the slope of the score. With few experts the adjustment's
// own slope is not small against it, and scoring alone creeps (or swings) towards the root; so close to
// it the bias-reduced fit takes Newton steps with a slope by differences, kept from step to step while
// the steps go well. Nothing when the iteration breaks down or does not converge.
std::optional<Estimate> Iterate(const Problem& problem) {
    IterationState state;
    if (!Evaluate(problem.link, problem.pairs, problem.count, problem.p, state.beta, problem.biasReduced,
                  state.at)) {
        return std::nullopt;
    }
    state.merit = Merit(problem, state.at);
    for (int32_t iteration = 1; iteration <= kMaxIterations; ++iteration) {
        const Vector step = ProposeStep(problem, state);
        const std::optional<StepTaken> taken = TakeStep(problem, state, step);
        if (!taken) {
            return std::nullopt;
        }
        Real largest = 1;
        Real moved = 0;
        for (int32_t a = 0; a < problem.p; ++a) {
            largest = std::max(largest, std::fabs(taken->next[a]));
            moved = std::max(moved, std::fabs(taken->next[a] - state.beta[a]));
        }
        if (!std::isfinite(moved)) {
            return std::nullopt;
        }
        state.beta = taken->next;
        state.at = taken->at;
        state.merit = taken->merit;
        if (moved <= kTolerance * largest) {
            return Estimate{state.beta, iteration};
        }
        state.newton = problem.biasReduced && moved < 1e-2 * largest;
        state.haveSlope = state.haveSlope && taken->factor == 1;
    }
    return std::nullopt;
}

// The worths exp(lambda) normalised to sum 1, computed from the largest ability down so that none
// overflows.
std::vector<double> Worths(const std::vector<double>& abilities) {
    const Real top = *std::max_element(abilities.begin(), abilities.end());
    Real total = 0;
    std::vector<Real> e(abilities.size());
    for (std::size_t k = 0; k < abilities.size(); ++k) {
        e[k] = std::exp(static_cast<Real>(abilities[k]) - top);
        total += e[k];
    }
    std::vector<double> worths(abilities.size());
    for (std::size_t k = 0; k < abilities.size(); ++k) {
        worths[k] = static_cast<double>(e[k] / total);
    }
    return worths;
}

// The fitted probabilities and the deviance G^2 with its test.
void AddGoodnessOfFit(const CountMatrix& pairCounts, int32_t n, ScaleLink link, const Vector& beta,
                      ScaleModelFit& fit) {
    const auto size = static_cast<std::size_t>(n);
    fit.winProbabilities.assign(size, std::vector<std::optional<double>>(size));
    Real deviance = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            if (i == j) {
                continue;
            }
            const LinkValues v = AtPredictor(link, Ability(beta, i) - Ability(beta, j));
            fit.winProbabilities[i][j] = static_cast<double>(v.p);
            const int32_t wins = pairCounts[i][j];
            const int32_t trials = wins + pairCounts[j][i];
            // 0 ln 0 = 0.
            if (wins > 0) {
                deviance += 2 * wins * std::log(wins / (trials * v.p));
            }
        }
    }
    fit.df = (n - 1) * (n - 2) / 2;
    if (fit.df > 0) {
        fit.deviance = static_cast<double>(std::max<Real>(deviance, 0));
        fit.pValue = ChiSquareUpperTail(*fit.deviance, fit.df);
    }
}

// Everything the fit reports from the estimate and the inverse information at it.
void Summarise(const CountMatrix& pairCounts, int32_t n, ScaleLink link, const Vector& beta,
               const Matrix& inverse, ScaleModelFit& fit) {
    const auto size = static_cast<std::size_t>(n);
    fit.abilities.assign(size, 0);
    fit.standardErrors.assign(size, 0);
    fit.covariance.assign(size, std::vector<double>(size, 0));
    for (int32_t k = 1; k < n; ++k) {
        fit.abilities[k] = static_cast<double>(beta[k - 1]);
        fit.standardErrors[k] = static_cast<double>(std::sqrt(inverse[k - 1][k - 1]));
        for (int32_t l = 1; l < n; ++l) {
            fit.covariance[k][l] = static_cast<double>(inverse[k - 1][l - 1]);
        }
    }
    if (link == ScaleLink::Logit) {
        fit.worths = Worths(fit.abilities);
    }
    AddGoodnessOfFit(pairCounts, n, link, beta, fit);
}

} // namespace

bool MaximumLikelihoodExists(const CountMatrix& pairCounts, int32_t n) {
    if (n < 1 || n > MaxObjects) {
        return false;
    }
    // reach[i] = objects i beats directly or through a chain, closed transitively.
    std::array<uint32_t, MaxObjects> reach{};
    for (int32_t i = 0; i < n; ++i) {
        reach[i] = 1u << i;
        for (int32_t j = 0; j < n; ++j) {
            if (pairCounts[i][j] > 0) {
                reach[i] |= 1u << j;
            }
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t i = 0; i < n; ++i) {
            if ((reach[i] >> k) & 1u) {
                reach[i] |= reach[k];
            }
        }
    }
    const uint32_t all = (1u << n) - 1;
    for (int32_t i = 0; i < n; ++i) {
        if (reach[i] != all) {
            return false;
        }
    }
    return true;
}

std::optional<ScaleModelFit> FitScaleModel(const CountMatrix& pairCounts, int32_t n, ScaleLink link) {
    if (n < 2 || n > MaxObjects) {
        return std::nullopt;
    }
    const ComparedPairs compared = CollectPairs(pairCounts, n);
    const bool biasReduced = !MaximumLikelihoodExists(pairCounts, n);
    const Problem problem{link, compared.pairs.data(), compared.count, n - 1, biasReduced};
    const std::optional<Estimate> estimate = Iterate(problem);
    if (!estimate) {
        return std::nullopt;
    }
    // Standard errors at the final estimate itself.
    Evaluation at;
    if (!Evaluate(link, problem.pairs, problem.count, problem.p, estimate->beta, false, at)) {
        return std::nullopt;
    }
    ScaleModelFit fit;
    fit.method = biasReduced ? FitMethod::BiasReduced : FitMethod::MaximumLikelihood;
    fit.iterations = estimate->iterations;
    Summarise(pairCounts, n, link, estimate->beta, at.inverse, fit);
    return fit;
}

} // namespace zevo
