#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "statistics/ScoredJudgements.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// How each of m experts fits a Bradley-Terry scale with the given log-abilities of n objects: infit and
// outfit of the expert's judgements against the fitted probabilities, misfit (m >= 3), agreement with the
// majority of the other experts and Kendall's tau-b of the expert's points with the others' totals.
std::vector<ExpertFitFigures> ComputeExpertFit(std::span<const ScoredJudgement> judgements, int32_t m,
                                               std::span<const double> abilities);

// Kendall's tau-b of two equally long vectors; absent when either is constant or shorter than two.
std::optional<double> KendallTauB(std::span<const double> x, std::span<const double> y);

} // namespace zevo
