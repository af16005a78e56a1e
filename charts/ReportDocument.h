#pragma once

#include <optional>
#include <string>
#include <vector>

#include "charts/ChartData.h"
#include "charts/RenderJob.h"

namespace zevo {

// The PDF's pages: A4 with margins of 15 mm, portrait unless the report's widest line would print below
// 7 points in a monospaced face, when every page turns to landscape (wide reports of many objects).
inline constexpr double DocumentMarginMm = 15;
inline constexpr double DocumentSmallestReportPoints = 7;

// The canvas each chart page is laid out at, in 96-dpi pixels, before it is scaled into the page under
// the header: about the page's writing area, so that the chart prints at its own size.
inline constexpr double PortraitChartWidth = 760, PortraitChartHeight = 640;
inline constexpr double LandscapeChartWidth = 1000, LandscapeChartHeight = 600;

// Whether a report of these lines goes on landscape pages.
bool ReportNeedsLandscape(const std::vector<std::string>& reportLines);

// The date and time that a report's first line names after "Дата: " (the moment of the analysis that
// wrote it); nothing when the first line has none, as an edited report may.
std::optional<std::string> ReportDateTime(const std::vector<std::string>& reportLines);

// The PDF job of a report: its lines, the header "Анализ парных сравнений · группа … · дата …", the
// orientation and one page per chart kind, in the order of the menu.
RenderJob ReportDocumentJob(const std::vector<std::string>& reportLines, const ChartData& data,
                            const std::string& dateTime);

} // namespace zevo
