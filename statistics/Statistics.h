#pragma once

#include "core/AnalysisState.h"
#include "measures/MeasureResults.h"
#include "statistics/EntropyBaseline.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// The significance step over a group the run has decoded: it reads m, n, the pair counts and the score
// matrix of `state`, and the group's entropy concordance W. The chance baseline of W is taken from
// `cache` when one is given (and simulated into it once per group size), otherwise simulated afresh.
StatisticsResults ComputeStatistics(const AnalysisState& state, const ConcordanceResult& concordance,
                                    EntropyBaselineCache* cache = nullptr);

} // namespace zevo
