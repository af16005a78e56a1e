#pragma once

#include <span>
#include <string>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "measures/MeasureResults.h"

namespace zevo {

// The objects' importance weighted by the experts' competence.
CompetenceResult ComputeCompetence(const AnalysisState& state);

// The section; `experts` holds the first m rows, whose names label the competences.
void AppendCompetenceSection(const CompetenceResult& competence, std::span<const std::string> shortNames,
                             std::span<const ExpertRow> experts, const ReportFormatter& format,
                             ReportLines& report);

} // namespace zevo
