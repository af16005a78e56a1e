#pragma once

#include "core/AnalysisState.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "measures/MeasureResults.h"

namespace zevo {

// The entropy coefficient of concordance W from the score distribution, m and n.
ConcordanceResult ComputeConcordance(const AnalysisState& state);

// Empty line, heading and the line with W.
void AppendConcordanceSection(const ConcordanceResult& concordance, const ReportFormatter& format,
                              ReportLines& report);

} // namespace zevo
