#pragma once

#include "core/AnalysisState.h"
#include "core/LocaleServices.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"

namespace zevo {

// The ranking of the objects by Guilford's formula, its lines sorted by the locale's collation.
void AppendGuilfordRanking(const AnalysisState& state, const ReportFormatter& format,
                           const LocaleServices& locale, ReportLines& report);

} // namespace zevo
