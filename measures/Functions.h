#pragma once

#include <span>
#include <string>

#include "core/AnalysisState.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "measures/MeasureResults.h"

namespace zevo {

// The section writers take the objects' short names (the first n) as the tables' labels.

// The score table from the state's points, means and deviations with outlier factor X.
ScoreTableResult ComputeScoreTable(const AnalysisState& state, double outlierFactor);

// The score table proper (below the legend the run writes): points with outlier marks, totals, means,
// V%, SD, the circular-triad row, ranks and percentages.
void WriteScoreTable(const ScoreTableResult& table, std::span<const std::string> shortNames,
                     const ReportFormatter& format, ReportLines& report);

// The standard normal deviate whose lower-tail probability is p, clamped to +-3.2 outside the band.
long double InverseNormal(long double p);

// The integral of the standard normal density from 0 to x, that is Phi(x) - 0.5.
long double NormalHalfIntegral(long double x);

// The scaled importance values of the normal-scale model of the shares.
ProbabilisticResult ComputeProbabilisticImportance(const AnalysisState& state);
void WriteProbabilisticImportance(const ProbabilisticResult& model, std::span<const std::string> shortNames,
                                  const ReportFormatter& format, ReportLines& report);

// The relative importance coefficients from the fourth power of the share matrix.
ImportanceResult ComputeImportanceCoefficients(const AnalysisState& state);
void WriteImportanceCoefficients(const ImportanceResult& importance, std::span<const std::string> shortNames,
                                 const ReportFormatter& format, ReportLines& report);

} // namespace zevo
