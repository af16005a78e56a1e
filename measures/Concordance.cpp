#include "measures/Concordance.h"

namespace zevo {
void ComputeConcordance(AnalysisState& state) { state.W = 0; }
void AppendConcordanceSection(const AnalysisState&, const ReportFormatter&, ReportLines&) {}
} // namespace zevo
