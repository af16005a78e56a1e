#include "measures/ProbabilityMatrix.h"

namespace zevo {
void WriteProbabilityMatrix(const AnalysisState&, const ReportFormatter&, ReportLines&) {}
} // namespace zevo
