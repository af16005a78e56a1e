#include "measures/Guilford.h"

namespace zevo {
void AppendGuilfordRanking(const AnalysisState&, const ReportFormatter&, const LocaleServices&, ReportLines&) {}
} // namespace zevo
