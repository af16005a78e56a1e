#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zevo {

// How a p-value was found.
enum class PValueMethod {
    Exact,     // from the exact distribution under random choice
    ChiSquare, // from the chi-square approximation
};

// One expert's consistency: the classical number of circular triads in the expert's own judgements.
struct ExpertConsistency {
    int32_t circularTriads = 0;
    int32_t reportCount = 0;            // the report's "NЦик.тр" figure, which counts otherwise
    int32_t maximum = 0;                // the most circular triads n objects allow
    std::optional<double> zeta;         // 1 - c / maximum; absent for fewer than three objects
    std::optional<double> pValue;       // P(C <= c) when the expert answers every pair at random
    std::optional<PValueMethod> method; // absent with the p-value
};

// Kendall's coefficient of agreement u over the pair counts.
struct AgreementFigures {
    int64_t sigma = 0;               // the sum over i != j of C(a_ij, 2)
    std::optional<double> u;         // absent for one expert
    std::optional<double> minimum;   // the least u m experts allow; absent for one expert
    std::optional<double> chiSquare; // the test needs three experts or more
    std::optional<double> df;
    std::optional<double> pValue;
};

// Kendall's W of the experts' rankings of the objects by their points (the Friedman test).
struct RankConcordanceFigures {
    std::optional<double> w; // absent when no expert tells any two objects apart
    std::optional<double> chiSquare;
    int32_t df = 0;
    std::optional<double> pValue;
};

// The entropy concordance of groups of the same size in which every expert answers at random.
struct EntropyBaselineFigures {
    int32_t samples = 0;
    double observed = 0;
    double mean = 0;
    double quantile95 = 0;
    int32_t atLeast = 0; // simulated groups with a concordance at least the observed one
    double pValue = 1;   // (atLeast + 1) / (samples + 1): never 0, as the observed group counts too
};

enum class FitMethod {
    MaximumLikelihood,
    BiasReduced, // the maximum-likelihood estimate does not exist: Firth's adjusted score equations
};

// A paired-comparison scale model fitted to the pair counts: Bradley-Terry (logit) or
// Thurstone-Mosteller Case V (probit). The first object is the reference with ability 0.
struct ScaleModelFit {
    FitMethod method = FitMethod::MaximumLikelihood;
    std::vector<double> abilities;      // n; log-abilities (Bradley-Terry) or scale values (probit)
    std::vector<double> standardErrors; // n; the reference's is 0
    // n x n: the inverse expected information at the final estimate, the reference's row and column 0.
    std::vector<std::vector<double>> covariance;
    std::vector<double> worths; // n, summing to 1 (Bradley-Terry only)
    // [i][j] = fitted P(i preferred to j); the diagonal is absent.
    std::vector<std::vector<std::optional<double>>> winProbabilities;
    std::optional<double> deviance; // G^2; absent with 0 degrees of freedom
    int32_t df = 0;
    std::optional<double> pValue;
    int32_t iterations = 0;
};

// How one expert's judgements fit the group's Bradley-Terry scale.
struct ExpertFitFigures {
    std::optional<double> infit;          // sum (x - p)^2 / sum p(1 - p); absent without judgements
    std::optional<double> outfit;         // the mean of (x - p)^2 / (p(1 - p))
    bool misfit = false;                  // infit above the mean plus twice the SD of the experts' infits
    std::optional<double> modalAgreement; // share of pairs chosen as the majority of the others chose
    std::optional<double> tauWithOthers;  // Kendall's tau-b of the points with the others' total points
};

// How well the scale separates the objects.
struct ReliabilityFigures {
    std::optional<double> ssr;        // scale separation reliability (s^2 - MSE) / s^2; may be negative
    std::optional<double> separation; // sqrt(max(s^2 - MSE, 0) / MSE)
    std::optional<double> splitHalf;  // mean Spearman-Brown corrected split-half correlation
    int32_t splits = 0;               // the splits averaged over
};

// Which objects' abilities differ: Wald tests of every pair with Holm's adjustment.
struct DifferenceFigures {
    double alpha = 0.05;
    // n x n; the diagonals are absent.
    std::vector<std::vector<std::optional<double>>> z;
    std::vector<std::vector<std::optional<double>>> pValues;
    std::vector<std::vector<std::optional<double>>> adjustedPValues;
    // 1: the row's object is surely above the column's; -1: surely below; 0: not told apart.
    std::vector<std::vector<std::optional<int32_t>>> significant;
    // Each object's simultaneous rank interval, ranks counted from the best (1).
    std::vector<std::pair<int32_t, int32_t>> rankIntervals;
};

// Stochastic transitivity of the group's shares over chains i -> j -> k.
struct TransitivityFigures {
    int64_t chains = 0;
    int64_t weak = 0;                                   // chains with s_ik < 1/2
    int64_t moderate = 0;                               // s_ik < min(s_ij, s_jk)
    int64_t strong = 0;                                 // s_ik < max(s_ij, s_jk)
    std::vector<std::array<int32_t, 3>> weakViolations; // the first 100 in lexicographic order
};

// Whether an expert favours the object shown on the left.
struct PositionBiasFigures {
    double leftShare = 0;
    double pValue = 1; // exact two-sided binomial test against 1/2
};

// Everything the significance step computes for one group.
struct StatisticsResults {
    int32_t m = 0;
    int32_t n = 0;
    std::vector<ExpertConsistency> consistency; // m
    AgreementFigures agreement;
    RankConcordanceFigures rankConcordance;
    std::optional<EntropyBaselineFigures> entropyBaseline;
    std::optional<ScaleModelFit> bradleyTerry;       // absent for fewer than two objects
    std::optional<ScaleModelFit> thurstoneMosteller; // or when the fit breaks down
    // The figures over the Bradley-Terry fit; absent with it.
    std::optional<std::vector<ExpertFitFigures>> expertFit; // m
    std::optional<ReliabilityFigures> reliability;
    std::optional<DifferenceFigures> differences;
    TransitivityFigures transitivity;
    // m; present for the experts whose order and sides of the questions are known.
    std::vector<std::optional<PositionBiasFigures>> positionBias;
};

} // namespace zevo
