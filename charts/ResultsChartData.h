#pragma once

#include <string>

#include "analysis/AnalysisResults.h"
#include "charts/ChartData.h"

namespace zevo {

// The figures of one analysis run as the charts take them; numbers are written with `decimalSeparator`.
ChartData ChartDataFromResults(const AnalysisResults& results, std::string decimalSeparator);

} // namespace zevo
