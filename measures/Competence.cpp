#include "measures/Competence.h"

namespace zevo {
void AppendCompetenceSection(const AnalysisState&, std::span<const ExpertRow>, const ReportFormatter&, ReportLines&) {}
} // namespace zevo
