#pragma once

#include <span>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"

namespace zevo {

// The objects' importance weighted by the experts' competence; `experts` holds the first m rows, whose
// names label the competences.
void AppendCompetenceSection(const AnalysisState& state, std::span<const ExpertRow> experts,
                             const ReportFormatter& format, ReportLines& report);

} // namespace zevo
