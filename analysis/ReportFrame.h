#pragma once

#include "analysis/AnalysisResults.h"
#include "core/LocaleServices.h"
#include "core/ReportLines.h"

namespace zevo {

// Replaces `report` with the whole text report of `results`: the frame (group, date and time, experts,
// objects), then every section in order.
void WriteReport(const AnalysisResults& results, const LocaleServices& locale, ReportLines& report);

} // namespace zevo
