#include "measures/Functions.h"

namespace zevo {
long double InverseNormal(long double) { return 0; }
long double NormalHalfIntegral(long double) { return 0; }
void WriteProbabilisticImportance(const AnalysisState&, const ReportFormatter&, ReportLines&) {}
} // namespace zevo
