#include "measures/Functions.h"

namespace zevo {
void WriteImportanceCoefficients(const AnalysisState&, const ReportFormatter&, ReportLines&) {}
} // namespace zevo
