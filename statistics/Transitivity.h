#pragma once

#include <cstdint>
#include <span>

#include "statistics/ScoredJudgements.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// Weak, moderate and strong stochastic transitivity of the shares s_ij of judgements preferring i to j
// (a tie counts half), over the ordered triples of distinct objects with s_ij >= 1/2 and s_jk >= 1/2.
// Pairs never judged have no share and take part in no triple.
TransitivityFigures ComputeTransitivity(std::span<const ScoredJudgement> judgements, int32_t n);

} // namespace zevo
