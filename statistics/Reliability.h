#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "statistics/ScoredJudgements.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// The reliability of a scale of n objects from its abilities and their full n x n covariance (any
// reference: the abilities are centred first), and the split-half reliability of m experts' points.
ReliabilityFigures ComputeReliability(std::span<const ScoredJudgement> judgements, int32_t m,
                                      std::span<const double> abilities,
                                      const std::vector<std::vector<double>>& covariance);

} // namespace zevo
