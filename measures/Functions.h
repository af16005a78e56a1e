#pragma once

#include "core/AnalysisState.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"

namespace zevo {

// The score table proper (below the legend the run writes): points with outlier marks, totals, means,
// V%, SD, the circular-triad row, ranks and percentages.
void WriteScoreTable(const AnalysisState& state, double outlierFactor, const ReportFormatter& format,
                     ReportLines& report);

// The standard normal deviate whose lower-tail probability is p, clamped to +-3.2 outside the band.
long double InverseNormal(long double p);

// The integral of the standard normal density from 0 to x, that is Phi(x) - 0.5.
long double NormalHalfIntegral(long double x);

// The section of scaled importance values from the normal-scale model of the shares.
void WriteProbabilisticImportance(const AnalysisState& state, const ReportFormatter& format,
                                  ReportLines& report);

// The relative importance coefficients from the fourth power of the share matrix.
void WriteImportanceCoefficients(const AnalysisState& state, const ReportFormatter& format,
                                 ReportLines& report);

} // namespace zevo
