#pragma once

#include <span>
#include <string>

#include "core/AnalysisState.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "measures/MeasureResults.h"

namespace zevo {

// The pair counts of the state as shares of its m experts.
ShareMatrix ComputeShareMatrix(const AnalysisState& state);

// The section with the matrix of preference shares. The cell in row r and column c is the share of
// experts who preferred the column's object to the row's, shares.Share(c, r).
void WriteProbabilityMatrix(const ShareMatrix& shares, std::span<const std::string> shortNames,
                            const ReportFormatter& format, ReportLines& report);

} // namespace zevo
