#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "statistics/StatisticsResults.h"

namespace zevo {

// Scale models over any connected set of judgements, ties included, of up to a few thousand objects.
// The complete, tie-free groups of the specified analysis are the special case that ScaleModels fits;
// for them both give the same figures.

enum class JudgementModel {
    BradleyTerry,       // logit, a tie counted as half a win for each side
    Davidson,           // Davidson (1970): a tie has probability nu sqrt(pi_i pi_j) / (...)
    ThurstoneMosteller, // probit (Case V), a tie counted as half a win for each side
};

// The judgements of one pair i < j, summed over the experts.
struct PairTally {
    int32_t i = 0;
    int32_t j = 0;
    double winsI = 0;
    double winsJ = 0;
    double ties = 0;
};

struct JudgementTallies {
    int32_t n = 0;
    std::vector<PairTally> pairs; // each judged pair once, i < j
};

// The connected components of the graph of judged pairs, each in increasing order, ordered by their
// smallest object.
std::vector<std::vector<int32_t>> ComparisonComponents(const JudgementTallies& tallies);

// Whether the maximum-likelihood estimate exists, and if not, which objects keep it from existing.
struct EstimateExistence {
    bool exists = true;
    // Objects of the groups that no object outside them ever beats (a tie counting as half a win both
    // ways), and of the groups that never beat an object outside them.
    std::vector<int32_t> neverLose;
    std::vector<int32_t> neverWin;
    // Davidson only: no pair is judged both ways and the wins along the ties all run one way, so that nu
    // grows without bound.
    bool tiesRunOneWay = false;
};

// For a connected set of tallies.
EstimateExistence CheckEstimateExists(const JudgementTallies& tallies, JudgementModel model);

struct JudgementFit {
    JudgementModel model = JudgementModel::BradleyTerry;
    FitMethod method = FitMethod::MaximumLikelihood;
    std::vector<double> abilities;      // n; the first object's is 0
    std::vector<double> standardErrors; // n; the first object's is 0
    // n x n: the abilities' part of the inverse expected information at the final estimate, the first
    // object's row and column 0.
    std::vector<std::vector<double>> covariance;
    std::vector<double> worths; // n, summing to 1; empty for Thurstone-Mosteller
    std::optional<double> nu;   // Davidson only
    std::optional<double> nuStandardError;
    double deviance = 0; // against the saturated model of each judged pair
    int32_t df = 0;
    double logLikelihood = 0;
    int32_t iterations = 0;
    bool denseStart = true; // false: the fit started from the MM iteration of a large set
};

// Fits the model to connected tallies of n >= 2 objects by Newton's method (for the probit link Fisher
// scoring) until no parameter moves by more than 1e-12 relative to the largest of them; for
// Bradley-Terry and Thurstone-Mosteller without a maximum-likelihood estimate Firth's bias-reduced
// estimate instead (for Davidson the caller refuses that case). Sets of more than 200 objects start from
// the MM iteration of Bradley-Terry, which costs a pass over the pairs per step, and their
// maximum-likelihood steps solve the information as a sparse system by conjugate gradients; only the
// covariance at the estimate is dense. Absent when the fit breaks down.
std::optional<JudgementFit> FitJudgementModel(const JudgementTallies& tallies, JudgementModel model);

} // namespace zevo
