#pragma once

#include "core/AnalysisState.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"

namespace zevo {

// The section with the matrix of preference shares.
void WriteProbabilityMatrix(const AnalysisState& state, const ReportFormatter& format, ReportLines& report);

} // namespace zevo
