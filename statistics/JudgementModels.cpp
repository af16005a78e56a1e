#include "statistics/JudgementModels.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "statistics/DenseMatrix.h"
#include "statistics/Distributions.h"
#include "statistics/SparseSystem.h"

namespace zevo {
namespace {

constexpr int32_t kMaxIterations = 1000;
constexpr double kTolerance = 1e-12;
// Beyond this many objects the fit starts from the MM iteration, and the maximum-likelihood fit takes its
// steps by the sparse solver: a dense Newton step costs n^3/3.
constexpr int32_t kDenseStartLimit = 200;
// Newton steps with a slope by differences for the bias-reduced fit only up to this many parameters.
constexpr int32_t kDifferenceSlopeLimit = 60;

bool IsBinomial(JudgementModel model) {
    return model != JudgementModel::Davidson;
}

// The binomial link's probability of i over j at predictor eta, its complement, the density and the
// ratio f'/f, accurate in the tails.
struct LinkValues {
    double p;
    double q;
    double f;
    double slopeRatio;
};

LinkValues AtPredictor(JudgementModel model, double eta) {
    LinkValues v{};
    if (model == JudgementModel::ThurstoneMosteller) {
        v.p = NormalCdf(eta);
        v.q = NormalUpperTail(eta);
        v.f = NormalDensity(eta);
        v.slopeRatio = -eta;
        return v;
    }
    const double e = std::exp(-std::fabs(eta));
    v.p = eta >= 0 ? 1 / (1 + e) : e / (1 + e);
    v.q = eta >= 0 ? e / (1 + e) : 1 / (1 + e);
    v.f = v.p * v.q;
    v.slopeRatio = v.q - v.p;
    return v;
}

// Davidson's three probabilities at d = lambda_i - lambda_j and theta = log nu.
struct DavidsonValues {
    double pi;
    double pj;
    double pt;
};

DavidsonValues DavidsonAt(double d, double theta) {
    const double a = d / 2;
    const double top = std::max({a, -a, theta});
    const double ei = std::exp(a - top);
    const double ej = std::exp(-a - top);
    const double et = std::exp(theta - top);
    const double total = ei + ej + et;
    return DavidsonValues{ei / total, ej / total, et / total};
}

// The free parameters: lambda_1 .. lambda_{n-1} (lambda_0 = 0), then theta = log nu for Davidson.
double Lambda(const std::vector<double>& beta, int32_t k) {
    return k == 0 ? 0 : beta[static_cast<std::size_t>(k - 1)];
}

// The expected information as a pass over the pairs gathers it: a dense matrix, or the entries of a
// sparse system.
class Information {
public:
    Information(int32_t p, bool sparse) : sparse_(sparse), dense_(sparse ? 0 : p), entries_(sparse ? p : 0) {}
    void Add(int32_t a, int32_t b, double value) {
        if (sparse_) {
            entries_.Add(a, b, value);
        } else {
            dense_(a, b) += value;
        }
    }
    SquareMatrix& dense() { return dense_; }
    SparseSymmetricSystem& entries() { return entries_; }

private:
    bool sparse_;
    SquareMatrix dense_;
    SparseSymmetricSystem entries_;
};

// Adds weight * x x^T for x = e_i - e_j over the free parameters.
void AddInformation(Information& info, int32_t i, int32_t j, double weight) {
    const int32_t a = i - 1;
    const int32_t b = j - 1;
    if (a >= 0) {
        info.Add(a, a, weight);
    }
    if (b >= 0) {
        info.Add(b, b, weight);
    }
    if (a >= 0 && b >= 0) {
        info.Add(a, b, -weight);
        info.Add(b, a, -weight);
    }
}

void AddScore(std::vector<double>& score, int32_t i, int32_t j, double term) {
    if (i > 0) {
        score[i - 1] += term;
    }
    if (j > 0) {
        score[j - 1] -= term;
    }
}

double QuadraticForm(const SquareMatrix& v, int32_t i, int32_t j) {
    const int32_t a = i - 1;
    const int32_t b = j - 1;
    double s = 0;
    if (a >= 0) {
        s += v(a, a);
    }
    if (b >= 0) {
        s += v(b, b);
    }
    if (a >= 0 && b >= 0) {
        s -= 2 * v(a, b);
    }
    return s;
}

// What a pass over the pairs is for.
enum class Needs {
    Step,          // the score and the information's Cholesky factor
    SparseStep,    // the score and the information as a sparse system, not factored
    Inverse,       // the score, the factor and the inverse
    AdjustedScore, // the bias-reduced fit: the factor, the inverse and the score adjusted by them
};

// What one pass over the pairs gives: the expected information (factored, or as a sparse system), the
// score and the log-likelihood.
struct Evaluation {
    SquareMatrix factor;
    std::optional<SparseSymmetricSystem> sparse; // instead of the factor, for Needs::SparseStep
    SquareMatrix inverse;                        // for Needs::Inverse and Needs::AdjustedScore
    std::vector<double> score;
    double logLikelihood = 0;
};

double XLogY(double x, double y) {
    return x > 0 ? x * std::log(y) : 0;
}

bool Evaluate(JudgementModel model, const JudgementTallies& tallies, int32_t p,
              const std::vector<double>& beta, Needs needs, Evaluation& out) {
    const bool biasReduced = needs == Needs::AdjustedScore;
    Information info(p, needs == Needs::SparseStep);
    std::vector<double> score(static_cast<std::size_t>(p), 0.0);
    double logLikelihood = 0;
    std::vector<double> weights;
    std::vector<double> slopeRatios;
    if (biasReduced) {
        weights.reserve(tallies.pairs.size());
        slopeRatios.reserve(tallies.pairs.size());
    }
    const double theta = IsBinomial(model) ? 0 : beta.back();
    const int32_t t = p - 1; // theta's index for Davidson
    for (const PairTally& pr : tallies.pairs) {
        const double d = Lambda(beta, pr.i) - Lambda(beta, pr.j);
        const double trials = pr.winsI + pr.winsJ + pr.ties;
        if (IsBinomial(model)) {
            const double wins = pr.winsI + pr.ties / 2;
            const LinkValues v = AtPredictor(model, d);
            const double pq = v.p * v.q;
            if (!(pq > 0)) {
                return false;
            }
            const double w = trials * v.f * v.f / pq;
            AddInformation(info, pr.i, pr.j, w);
            AddScore(score, pr.i, pr.j, v.f / pq * (wins - trials * v.p));
            logLikelihood += XLogY(wins, v.p) + XLogY(trials - wins, v.q);
            if (biasReduced) {
                weights.push_back(w);
                slopeRatios.push_back(v.slopeRatio);
            }
            continue;
        }
        const DavidsonValues v = DavidsonAt(d, theta);
        if (!(v.pi > 0 && v.pj > 0 && v.pt > 0)) {
            return false;
        }
        const double diff = v.pi - v.pj;
        AddInformation(info, pr.i, pr.j, trials / 4 * ((v.pi + v.pj) - diff * diff));
        AddScore(score, pr.i, pr.j, (pr.winsI - pr.winsJ) / 2 - trials * diff / 2);
        const double cross = -trials * v.pt * diff / 2;
        if (pr.i > 0) {
            info.Add(pr.i - 1, t, cross);
            info.Add(t, pr.i - 1, cross);
        }
        if (pr.j > 0) {
            info.Add(pr.j - 1, t, -cross);
            info.Add(t, pr.j - 1, -cross);
        }
        info.Add(t, t, trials * v.pt * (1 - v.pt));
        score[t] += pr.ties - trials * v.pt;
        logLikelihood += XLogY(pr.winsI, v.pi) + XLogY(pr.winsJ, v.pj) + XLogY(pr.ties, v.pt);
    }
    out.score = std::move(score);
    out.logLikelihood = logLikelihood;
    out.sparse.reset();
    if (needs == Needs::SparseStep) {
        out.sparse = std::move(info.entries());
        return true;
    }
    out.factor = std::move(info.dense());
    if (!CholeskyInPlace(out.factor)) {
        return false;
    }
    if (needs != Needs::Step) {
        out.inverse = CholeskyInverse(out.factor);
    }
    if (biasReduced) {
        // Each count of wins raised by (1/2) h d'/w: its score term is (1/2) h f'/f.
        for (std::size_t k = 0; k < tallies.pairs.size(); ++k) {
            const PairTally& pr = tallies.pairs[k];
            const double hat = weights[k] * QuadraticForm(out.inverse, pr.i, pr.j);
            AddScore(out.score, pr.i, pr.j, 0.5 * hat * slopeRatios[k]);
        }
    }
    return true;
}

// The log-likelihood alone, a pass over the pairs without the information; NaN where a probability
// is 0 or 1.
double LogLikelihoodAt(JudgementModel model, const JudgementTallies& tallies,
                       const std::vector<double>& beta) {
    double logLikelihood = 0;
    const double theta = IsBinomial(model) ? 0 : beta.back();
    for (const PairTally& pr : tallies.pairs) {
        const double d = Lambda(beta, pr.i) - Lambda(beta, pr.j);
        if (IsBinomial(model)) {
            const double wins = pr.winsI + pr.ties / 2;
            const double losses = pr.winsJ + pr.ties / 2;
            const LinkValues v = AtPredictor(model, d);
            if (!(v.p * v.q > 0)) {
                return std::nan("");
            }
            logLikelihood += XLogY(wins, v.p) + XLogY(losses, v.q);
        } else {
            const DavidsonValues v = DavidsonAt(d, theta);
            if (!(v.pi > 0 && v.pj > 0 && v.pt > 0)) {
                return std::nan("");
            }
            logLikelihood += XLogY(pr.winsI, v.pi) + XLogY(pr.winsJ, v.pj) + XLogY(pr.ties, v.pt);
        }
    }
    return logLikelihood;
}

// Solves a x = b by Gaussian elimination with partial pivoting; false when singular.
bool SolveGeneral(SquareMatrix a, std::vector<double> b, std::vector<double>& x) {
    const int32_t p = a.size();
    for (int32_t k = 0; k < p; ++k) {
        int32_t pivot = k;
        for (int32_t i = k + 1; i < p; ++i) {
            if (std::fabs(a(i, k)) > std::fabs(a(pivot, k))) {
                pivot = i;
            }
        }
        if (!(std::fabs(a(pivot, k)) > 0)) {
            return false;
        }
        if (pivot != k) {
            std::swap_ranges(a.row(k), a.row(k) + p, a.row(pivot));
            std::swap(b[k], b[pivot]);
        }
        for (int32_t i = k + 1; i < p; ++i) {
            const double r = a(i, k) / a(k, k);
            for (int32_t j = k; j < p; ++j) {
                a(i, j) -= r * a(k, j);
            }
            b[i] -= r * b[k];
        }
    }
    x.assign(static_cast<std::size_t>(p), 0.0);
    for (int32_t k = p - 1; k >= 0; --k) {
        double s = b[k];
        for (int32_t j = k + 1; j < p; ++j) {
            s -= a(k, j) * x[j];
        }
        x[k] = s / a(k, k);
        if (!std::isfinite(x[k])) {
            return false;
        }
    }
    return true;
}

// Newton's step on the adjusted score with its slope by forward differences; false when it fails.
bool DifferenceNewtonStep(JudgementModel model, const JudgementTallies& tallies, int32_t p,
                          const std::vector<double>& beta, const std::vector<double>& score,
                          std::vector<double>& step) {
    SquareMatrix slope(p);
    Evaluation shifted;
    for (int32_t b = 0; b < p; ++b) {
        std::vector<double> moved = beta;
        const double h = 1e-7 * std::max(1.0, std::fabs(beta[b]));
        moved[b] += h;
        if (!Evaluate(model, tallies, p, moved, Needs::AdjustedScore, shifted)) {
            return false;
        }
        for (int32_t a = 0; a < p; ++a) {
            slope(a, b) = (shifted.score[a] - score[a]) / h;
        }
    }
    std::vector<double> rhs(score.size());
    for (std::size_t a = 0; a < score.size(); ++a) {
        rhs[a] = -score[a];
    }
    return SolveGeneral(slope, rhs, step);
}

// Hunter's MM iteration for Bradley-Terry with ties as half wins: log-abilities relative to object 0.
std::vector<double> MajorizeMinimize(const JudgementTallies& tallies) {
    const auto n = static_cast<std::size_t>(tallies.n);
    std::vector<double> wins(n, 0.0);
    for (const PairTally& pr : tallies.pairs) {
        wins[pr.i] += pr.winsI + pr.ties / 2;
        wins[pr.j] += pr.winsJ + pr.ties / 2;
    }
    std::vector<double> pi(n, 1.0);
    std::vector<double> denominator(n);
    for (int32_t iteration = 0; iteration < 500; ++iteration) {
        std::fill(denominator.begin(), denominator.end(), 0.0);
        for (const PairTally& pr : tallies.pairs) {
            const double term = (pr.winsI + pr.winsJ + pr.ties) / (pi[pr.i] + pi[pr.j]);
            denominator[pr.i] += term;
            denominator[pr.j] += term;
        }
        double change = 0;
        double total = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double next = std::max(wins[k], 1e-3) / denominator[k];
            change = std::max(change, std::fabs(std::log(next / pi[k])));
            pi[k] = next;
            total += next;
        }
        for (double& v : pi) {
            v *= static_cast<double>(n) / total;
        }
        if (change < 1e-6) {
            break;
        }
    }
    std::vector<double> lambda(n - 1);
    for (std::size_t k = 1; k < n; ++k) {
        lambda[k - 1] = std::log(pi[k] / pi[0]);
    }
    return lambda;
}

// The start: zero for small sets, the MM estimate beyond (scaled for the probit link); theta from the
// share of ties at equal abilities, P(tie) = nu / (2 + nu).
std::vector<double> StartingPoint(const JudgementTallies& tallies, JudgementModel model, bool& dense) {
    const int32_t n = tallies.n;
    dense = n <= kDenseStartLimit;
    std::vector<double> beta(static_cast<std::size_t>(n - 1), 0.0);
    if (!dense) {
        beta = MajorizeMinimize(tallies);
        if (model == JudgementModel::ThurstoneMosteller) {
            for (double& b : beta) {
                b /= 1.7;
            }
        }
    }
    if (model == JudgementModel::Davidson) {
        double ties = 0;
        double total = 0;
        for (const PairTally& pr : tallies.pairs) {
            ties += pr.ties;
            total += pr.winsI + pr.winsJ + pr.ties;
        }
        beta.push_back(std::log(2 * ties / std::max(total - ties, 0.5)));
    }
    return beta;
}

// The merit a step must not worsen: minus the log-likelihood, or for the bias-reduced fit (which has
// no objective for the probit link) the adjusted score in the metric of the inverse information.
double Merit(const Evaluation& e, bool biasReduced) {
    if (!biasReduced) {
        return -e.logLikelihood;
    }
    const int32_t p = e.inverse.size();
    double m = 0;
    for (int32_t a = 0; a < p; ++a) {
        const double* row = e.inverse.row(a);
        double s = 0;
        for (int32_t b = 0; b < p; ++b) {
            s += row[b] * e.score[b];
        }
        m += e.score[a] * s;
    }
    return m;
}

// The scoring step from the point `at` was evaluated at: by conjugate gradients where it holds a sparse
// system, by the factor otherwise. Where conjugate gradients do not converge, the information is gathered
// again, dense, and factored.
bool ScoringStep(JudgementModel model, const JudgementTallies& tallies, const std::vector<double>& beta,
                 Evaluation& at, std::vector<double>& step) {
    if (at.sparse) {
        if (std::optional<std::vector<double>> solved = at.sparse->Solve(at.score)) {
            step = std::move(*solved);
            return true;
        }
        if (!Evaluate(model, tallies, static_cast<int32_t>(beta.size()), beta, Needs::Step, at)) {
            return false;
        }
    }
    step = CholeskySolve(at.factor, at.score);
    return true;
}

bool Iterate(JudgementModel model, const JudgementTallies& tallies, bool biasReduced,
             std::vector<double>& beta, int32_t& iterations) {
    const auto p = static_cast<int32_t>(beta.size());
    // A large maximum-likelihood fit never factors the information: its steps are solved sparse.
    const Needs needs = biasReduced ? Needs::AdjustedScore
                                    : (tallies.n > kDenseStartLimit ? Needs::SparseStep : Needs::Step);
    Evaluation at;
    if (!Evaluate(model, tallies, p, beta, needs, at)) {
        return false;
    }
    double current = Merit(at, biasReduced);
    bool newton = false;
    for (int32_t iteration = 1; iteration <= kMaxIterations; ++iteration) {
        std::vector<double> step;
        // Scoring creeps towards the bias-reduced root when the adjustment's own slope is not small, so
        // close to it small sets take Newton steps with a slope by differences.
        if (!(newton && DifferenceNewtonStep(model, tallies, p, beta, at.score, step)) &&
            !ScoringStep(model, tallies, beta, at, step)) {
            return false;
        }
        // A step that makes things worse is halved. The maximum-likelihood fit judges a step by the
        // likelihood alone and factors the information only at the point it takes.
        double factor = 1;
        std::vector<double> next(beta.size());
        Evaluation nextAt;
        double nextMerit = 0;
        for (int32_t halving = 0;; ++halving) {
            for (int32_t a = 0; a < p; ++a) {
                next[a] = beta[a] + factor * step[a];
            }
            bool usable = false;
            if (biasReduced) {
                usable = Evaluate(model, tallies, p, next, Needs::AdjustedScore, nextAt);
                nextMerit = usable ? Merit(nextAt, true) : 0;
            } else {
                nextMerit = -LogLikelihoodAt(model, tallies, next);
                usable = std::isfinite(nextMerit);
            }
            if (usable && (nextMerit <= current + 1e-15 * std::fabs(current) || halving == 40)) {
                break;
            }
            if (!usable && halving == 40) {
                return false;
            }
            factor /= 2;
        }
        double largest = 1;
        double moved = 0;
        for (int32_t a = 0; a < p; ++a) {
            largest = std::max(largest, std::fabs(next[a]));
            moved = std::max(moved, std::fabs(next[a] - beta[a]));
        }
        if (!std::isfinite(moved)) {
            return false;
        }
        beta = std::move(next);
        current = nextMerit;
        iterations = iteration;
        if (moved <= kTolerance * largest) {
            return true;
        }
        if (biasReduced) {
            at = std::move(nextAt);
        } else if (!Evaluate(model, tallies, p, beta, needs, at)) {
            return false;
        }
        newton = biasReduced && p <= kDifferenceSlopeLimit && moved < 1e-2 * largest;
    }
    return false;
}

// The deviance against each judged pair's own proportions (0 ln 0 = 0).
double Deviance(JudgementModel model, const JudgementTallies& tallies, const std::vector<double>& beta) {
    double deviance = 0;
    for (const PairTally& pr : tallies.pairs) {
        const double d = Lambda(beta, pr.i) - Lambda(beta, pr.j);
        const double trials = pr.winsI + pr.winsJ + pr.ties;
        auto term = [&](double observed, double probability) {
            return observed > 0 ? 2 * observed * std::log(observed / (trials * probability)) : 0.0;
        };
        if (IsBinomial(model)) {
            const LinkValues v = AtPredictor(model, d);
            const double wins = pr.winsI + pr.ties / 2;
            deviance += term(wins, v.p) + term(trials - wins, v.q);
        } else {
            const DavidsonValues v = DavidsonAt(d, beta.back());
            deviance += term(pr.winsI, v.pi) + term(pr.winsJ, v.pj) + term(pr.ties, v.pt);
        }
    }
    return std::max(deviance, 0.0);
}

} // namespace

std::vector<std::vector<int32_t>> ComparisonComponents(const JudgementTallies& tallies) {
    std::vector<int32_t> parent(static_cast<std::size_t>(tallies.n));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int32_t k) {
        while (parent[k] != k) {
            parent[k] = parent[parent[k]];
            k = parent[k];
        }
        return k;
    };
    for (const PairTally& pr : tallies.pairs) {
        const int32_t a = find(pr.i);
        const int32_t b = find(pr.j);
        if (a != b) {
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::vector<int32_t>> components;
    std::vector<int32_t> index(static_cast<std::size_t>(tallies.n), -1);
    for (int32_t k = 0; k < tallies.n; ++k) {
        const int32_t root = find(k);
        if (index[root] < 0) {
            index[root] = static_cast<int32_t>(components.size());
            components.emplace_back();
        }
        components[index[root]].push_back(k);
    }
    return components;
}

namespace {

// The strongly connected components of the graph "i beat j at least once" (a tie an edge both ways):
// the component of each object, numbered in Kosaraju's order.
std::vector<int32_t> BeatComponents(const JudgementTallies& tallies,
                                    const std::vector<std::vector<int32_t>>& out,
                                    const std::vector<std::vector<int32_t>>& in) {
    const auto n = static_cast<std::size_t>(tallies.n);
    std::vector<int32_t> order;
    order.reserve(n);
    std::vector<char> seen(n, 0);
    std::vector<std::pair<int32_t, std::size_t>> stack;
    for (std::size_t s = 0; s < n; ++s) {
        if (seen[s]) {
            continue;
        }
        seen[s] = 1;
        stack.emplace_back(static_cast<int32_t>(s), 0);
        while (!stack.empty()) {
            auto& [v, next] = stack.back();
            if (next < out[v].size()) {
                const int32_t w = out[v][next++];
                if (!seen[w]) {
                    seen[w] = 1;
                    stack.emplace_back(w, 0);
                }
            } else {
                order.push_back(v);
                stack.pop_back();
            }
        }
    }
    std::vector<int32_t> component(n, -1);
    int32_t count = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (component[*it] >= 0) {
            continue;
        }
        std::vector<int32_t> todo{*it};
        component[*it] = count;
        while (!todo.empty()) {
            const int32_t v = todo.back();
            todo.pop_back();
            for (const int32_t w : in[v]) {
                if (component[w] < 0) {
                    component[w] = count;
                    todo.push_back(w);
                }
            }
        }
        ++count;
    }
    return component;
}

// Whether abilities exist with lambda_i - lambda_j >= 1 where only i won, equal to 1 where i won and
// tied, and within 1 where the pair only tied: then nu and the spread grow together without bound.
bool TiesRunOneWay(const JudgementTallies& tallies) {
    struct Edge {
        int32_t from;
        int32_t to;
        double weight; // x_to - x_from <= weight
    };
    std::vector<Edge> edges;
    bool anyTie = false;
    for (const PairTally& pr : tallies.pairs) {
        if (pr.winsI > 0 && pr.winsJ > 0) {
            return false;
        }
        anyTie = anyTie || pr.ties > 0;
        if (pr.winsI > 0 || pr.winsJ > 0) {
            const int32_t winner = pr.winsI > 0 ? pr.i : pr.j;
            const int32_t loser = pr.winsI > 0 ? pr.j : pr.i;
            edges.push_back({winner, loser, -1}); // x_loser - x_winner <= -1
            if (pr.ties > 0) {
                edges.push_back({loser, winner, 1});
            }
        } else {
            edges.push_back({pr.i, pr.j, 1});
            edges.push_back({pr.j, pr.i, 1});
        }
    }
    if (!anyTie) {
        return false;
    }
    // Bellman-Ford from a virtual source: feasible unless a pass still relaxes after n passes.
    std::vector<double> distance(static_cast<std::size_t>(tallies.n), 0.0);
    for (int32_t pass = 0; pass <= tallies.n; ++pass) {
        bool relaxed = false;
        for (const Edge& e : edges) {
            if (distance[e.from] + e.weight < distance[e.to] - 1e-9) {
                distance[e.to] = distance[e.from] + e.weight;
                relaxed = true;
            }
        }
        if (!relaxed) {
            return true;
        }
    }
    return false;
}

} // namespace

EstimateExistence CheckEstimateExists(const JudgementTallies& tallies, JudgementModel model) {
    const auto n = static_cast<std::size_t>(tallies.n);
    std::vector<std::vector<int32_t>> out(n);
    std::vector<std::vector<int32_t>> in(n);
    auto edge = [&](int32_t a, int32_t b) {
        out[a].push_back(b);
        in[b].push_back(a);
    };
    for (const PairTally& pr : tallies.pairs) {
        if (pr.winsI > 0 || pr.ties > 0) {
            edge(pr.i, pr.j);
        }
        if (pr.winsJ > 0 || pr.ties > 0) {
            edge(pr.j, pr.i);
        }
    }
    const std::vector<int32_t> component = BeatComponents(tallies, out, in);
    const int32_t count = component.empty() ? 0 : *std::max_element(component.begin(), component.end()) + 1;
    EstimateExistence result;
    if (count > 1) {
        result.exists = false;
        std::vector<char> beaten(static_cast<std::size_t>(count), 0);
        std::vector<char> beats(static_cast<std::size_t>(count), 0);
        for (std::size_t v = 0; v < n; ++v) {
            for (const int32_t w : out[v]) {
                if (component[v] != component[w]) {
                    beats[component[v]] = 1;
                    beaten[component[w]] = 1;
                }
            }
        }
        for (std::size_t v = 0; v < n; ++v) {
            if (!beaten[component[v]]) {
                result.neverLose.push_back(static_cast<int32_t>(v));
            }
            if (!beats[component[v]]) {
                result.neverWin.push_back(static_cast<int32_t>(v));
            }
        }
    }
    if (model == JudgementModel::Davidson && result.exists && TiesRunOneWay(tallies)) {
        result.exists = false;
        result.tiesRunOneWay = true;
    }
    return result;
}

std::optional<JudgementFit> FitJudgementModel(const JudgementTallies& tallies, JudgementModel model) {
    const int32_t n = tallies.n;
    if (n < 2 || tallies.pairs.empty()) {
        return std::nullopt;
    }
    JudgementFit fit;
    fit.model = model;
    const bool biasReduced = !CheckEstimateExists(tallies, model).exists;
    if (biasReduced && model == JudgementModel::Davidson) {
        return std::nullopt;
    }
    fit.method = biasReduced ? FitMethod::BiasReduced : FitMethod::MaximumLikelihood;
    std::vector<double> beta = StartingPoint(tallies, model, fit.denseStart);
    if (!Iterate(model, tallies, biasReduced, beta, fit.iterations)) {
        return std::nullopt;
    }
    // Standard errors from the information at the final estimate itself.
    const auto p = static_cast<int32_t>(beta.size());
    Evaluation at;
    if (!Evaluate(model, tallies, p, beta, Needs::Inverse, at)) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(n);
    fit.abilities.assign(size, 0);
    fit.standardErrors.assign(size, 0);
    fit.covariance.assign(size, std::vector<double>(size, 0.0));
    for (int32_t k = 1; k < n; ++k) {
        fit.abilities[k] = beta[k - 1];
        fit.standardErrors[k] = std::sqrt(at.inverse(k - 1, k - 1));
        for (int32_t l = 1; l < n; ++l) {
            fit.covariance[k][l] = at.inverse(k - 1, l - 1);
        }
    }
    if (model == JudgementModel::Davidson) {
        fit.nu = std::exp(beta.back());
        // The delta method: se(nu) = nu se(log nu).
        fit.nuStandardError = *fit.nu * std::sqrt(at.inverse(p - 1, p - 1));
    }
    if (model != JudgementModel::ThurstoneMosteller) {
        const double top = *std::max_element(fit.abilities.begin(), fit.abilities.end());
        fit.worths.resize(size);
        double total = 0;
        for (std::size_t k = 0; k < size; ++k) {
            fit.worths[k] = std::exp(fit.abilities[k] - top);
            total += fit.worths[k];
        }
        for (double& w : fit.worths) {
            w /= total;
        }
    }
    fit.logLikelihood = at.logLikelihood;
    fit.deviance = Deviance(model, tallies, beta);
    const auto pairs = static_cast<int32_t>(tallies.pairs.size());
    fit.df = IsBinomial(model) ? pairs - (n - 1) : 2 * pairs - n;
    return fit;
}

} // namespace zevo
