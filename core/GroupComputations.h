#pragma once

#include <cstdint>
#include <span>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"

namespace zevo {

// Position (from 1) of the pair (i, j), 1 <= i < j <= n, in an answer string: the pairs follow each
// other as (1,2), (1,3), ..., (1,n), (2,3), ..., (n-1,n).
constexpr int32_t PairPosition(int32_t n, int32_t i, int32_t j) {
    return (i - 1) * (2 * n - i) / 2 + (j - i);
}

// The computing steps of a run, in the order the run calls them. Each reads only what the steps before
// it produced; `experts` holds the first m rows.
void ClearMatrices(AnalysisState& state);
void DecodeAnswers(AnalysisState& state, std::span<const ExpertRow> experts);
void ComputeScores(AnalysisState& state);
void ComputeDistributionAndTotals(AnalysisState& state);
void ComputeMeansAndDeviations(AnalysisState& state);
void ComputeCircularTriadCounts(AnalysisState& state);

} // namespace zevo
