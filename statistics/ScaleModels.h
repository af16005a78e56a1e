#pragma once

#include <cstdint>
#include <optional>

#include "core/AnalysisState.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

enum class ScaleLink {
    Logit,  // Bradley-Terry: P(i over j) = pi_i / (pi_i + pi_j), logit P = lambda_i - lambda_j
    Probit, // Thurstone-Mosteller Case V: P(i over j) = Phi(mu_i - mu_j)
};

// Whether the maximum-likelihood estimate exists: every object beats, directly or through others, every
// other object at least once (the graph "i beat j at least once" is strongly connected).
bool MaximumLikelihoodExists(const CountMatrix& pairCounts, int32_t n);

// Fits the model to the pair counts of n objects by Fisher scoring (iteratively reweighted least
// squares; for the logit link the same as Newton's method) until no parameter moves by more than 1e-12
// relative to the largest of them. When the maximum-likelihood estimate does not exist, Firth's
// mean-bias-reducing adjusted score equations are solved instead: for the logit link this maximises the
// likelihood penalised by the Jeffreys prior; for the probit link the adjustment is the general one of a
// binomial model, each count raised by (1/2) h d'/w with the hat value h, the working weight w and the
// second derivative d' of the mean in the linear predictor. Standard errors come from the expected
// information at the final estimate. Absent for fewer than two objects or when the fit breaks down.
std::optional<ScaleModelFit> FitScaleModel(const CountMatrix& pairCounts, int32_t n, ScaleLink link);

} // namespace zevo
