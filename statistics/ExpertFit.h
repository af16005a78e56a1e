#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "statistics/ScaleModels.h"
#include "statistics/ScoredJudgements.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// How each of m experts fits a Bradley-Terry scale with the given log-abilities of n objects: infit and
// outfit of the expert's judgements against the fitted probabilities, misfit (m >= 3), agreement with the
// majority of the other experts and Kendall's tau-b of the expert's points with the others' totals.
// Each expert's figures run over the pairs that expert judged (a tie scores 0.5), so judgements with
// pairs left out are measured alike. With the probit link the fitted probabilities are those of the
// Thurstone-Mosteller scale instead.
std::vector<ExpertFitFigures> ComputeExpertFit(std::span<const ScoredJudgement> judgements, int32_t m,
                                               std::span<const double> abilities,
                                               ScaleLink link = ScaleLink::Logit);

// Infit, outfit and misfit alone, the part of the expert fit that costs one pass over the judgements
// (tau with the others costs n^2 per expert).
std::vector<ExpertFitFigures> ComputeExpertResiduals(std::span<const ScoredJudgement> judgements, int32_t m,
                                                     std::span<const double> abilities,
                                                     ScaleLink link = ScaleLink::Logit);

// Kendall's tau-b of two equally long vectors; absent when either is constant or shorter than two.
std::optional<double> KendallTauB(std::span<const double> x, std::span<const double> y);

} // namespace zevo
