#pragma once

#include "charts/ChartData.h"
#include "charts/ChartScene.h"

namespace zevo {

inline constexpr double DefaultChartWidth = 800;
inline constexpr double DefaultChartHeight = 600;
inline constexpr double MinChartSide = 200;
inline constexpr double MaxChartSide = 10000;

// Lays the chart of `kind` out for a canvas of width x height pixels (clamped to the sides above).
// Every text fits its place; numbers use the data's decimal separator; values that are missing or not
// finite draw as zero, so a scene never holds NaN or infinity.
ChartScene BuildChart(ChartKind kind, const ChartData& data, double width = DefaultChartWidth,
                      double height = DefaultChartHeight);

ChartScene BuildRankingChart(const ChartData& data, double width, double height);
ChartScene BuildImportanceChart(const ChartData& data, double width, double height);
ChartScene BuildScaleChart(const ChartData& data, double width, double height);
ChartScene BuildSharesChart(const ChartData& data, double width, double height);
ChartScene BuildExpertsChart(const ChartData& data, double width, double height);
ChartScene BuildAgreementChart(const ChartData& data, double width, double height);

} // namespace zevo
