#pragma once

#include "core/AnalysisState.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// Kendall's coefficient of agreement u from the pair counts a_ij of m experts on n objects, with its
// chi-square test (three experts or more).
AgreementFigures ComputeAgreement(const CountMatrix& pairCounts, int32_t m, int32_t n);

// Kendall's W of the rankings the experts' points give the objects (mid-ranks for ties, with the tie
// correction), with the Friedman chi-square on n - 1 degrees of freedom.
RankConcordanceFigures ComputeRankConcordance(const AnalysisState& state);

} // namespace zevo
