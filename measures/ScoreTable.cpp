#include "measures/Functions.h"

namespace zevo {
void WriteScoreTable(const AnalysisState&, double, const ReportFormatter&, ReportLines&) {}
} // namespace zevo
