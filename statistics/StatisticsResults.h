#pragma once

#include <cstdint>
#include <optional>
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
    double pValue = 0; // the share of simulated groups with a concordance at least the observed one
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
    std::vector<double> worths;         // n, summing to 1 (Bradley-Terry only)
    // [i][j] = fitted P(i preferred to j); the diagonal is absent.
    std::vector<std::vector<std::optional<double>>> winProbabilities;
    std::optional<double> deviance; // G^2; absent with 0 degrees of freedom
    int32_t df = 0;
    std::optional<double> pValue;
    int32_t iterations = 0;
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
};

} // namespace zevo
