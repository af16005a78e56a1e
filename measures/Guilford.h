#pragma once

#include <span>
#include <string>

#include "core/AnalysisState.h"
#include "core/LocaleServices.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "measures/MeasureResults.h"

namespace zevo {

// The ranking of the objects by Guilford's formula. Its order is that of the printed lines ("score %
// name") sorted by the locale's collation, so it is computed with the report's formatter.
GuilfordResult ComputeGuilfordRanking(const AnalysisState& state, const ReportFormatter& format,
                                      const LocaleServices& locale);

// The section of the ranking; `objectNames` are the full names of the n objects.
void AppendGuilfordRanking(const GuilfordResult& guilford, std::span<const std::string> objectNames,
                           const ReportFormatter& format, ReportLines& report);

} // namespace zevo
