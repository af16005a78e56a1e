#pragma once

#include <string>
#include <vector>

#include "charts/ChartData.h"
#include "charts/RenderJob.h"

namespace zevo {

// The size every chart of the PDF is laid out at before it is scaled to the A4 page's width.
inline constexpr double DocumentChartWidth = 760;
inline constexpr double DocumentChartHeight = 640;

// The PDF job of a report: its lines, the header "Анализ парных сравнений · группа … · дата …" and one
// page per chart kind, in the order of the menu.
RenderJob ReportDocumentJob(const std::vector<std::string>& reportLines, const ChartData& data,
                            const std::string& dateTime);

} // namespace zevo
