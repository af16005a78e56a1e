/*
 * Packs a report and its charts into a RenderJob for a PDF; the drawing itself happens elsewhere.
 * ReportDocumentJob settles the orientation through ReportNeedsLandscape before it builds any
 * chart, because that answer also picks the canvas size of the scenes.
 */
#include "charts/ReportDocument.h"

#include <algorithm>
#include <string_view>

#include "charts/ChartBuilders.h"
#include "core/Text.h"

namespace zevo {

bool ReportNeedsLandscape(const std::vector<std::string>& reportLines) {
    // Starting at 1 keeps the division below defined for an empty report.
    std::size_t widest = 1;
    for (const std::string& line : reportLines) {
        widest = std::max(widest, CharCount(line));
    }
    constexpr double kMillimetresPerInch = 25.4;
    constexpr double kMonospacedAdvance = 0.6; // of the em
    const double portraitWidthPoints = (210 - 2 * DocumentMarginMm) / kMillimetresPerInch * 72;
    // Portrait leaves 180 mm, about 510.2 points: a line of 121 characters still prints at 7.03
    // points, one of 122 only at 6.97, which turns the pages.
    return portraitWidthPoints / (static_cast<double>(widest) * kMonospacedAdvance) <
           DocumentSmallestReportPoints;
}

std::optional<std::string> ReportDateTime(const std::vector<std::string>& reportLines) {
    constexpr std::string_view label = "Дата: ";
    if (reportLines.empty()) {
        return std::nullopt;
    }
    const std::string& first = reportLines.front();
    // The last label in the line counts; one with nothing after it gives nullopt.
    const std::size_t at = first.rfind(label);
    if (at == std::string::npos || at + label.size() >= first.size()) {
        return std::nullopt;
    }
    return first.substr(at + label.size());
}

RenderJob ReportDocumentJob(const std::vector<std::string>& reportLines, const ChartData& data,
                            const std::string& dateTime) {
    RenderJob job;
    job.output = RenderJob::Output::Pdf;
    job.documentTitle = "Анализ парных сравнений: " + data.groupCode;
    job.header = "Анализ парных сравнений · группа " + data.groupCode + " · " + dateTime;
    job.reportLines = reportLines;
    job.landscape = ReportNeedsLandscape(reportLines);
    for (const ChartKind kind : AllChartKinds) {
        job.scenes.push_back(job.landscape ? BuildChart(kind, data, LandscapeChartWidth, LandscapeChartHeight)
                                           : BuildChart(kind, data, PortraitChartWidth, PortraitChartHeight));
    }
    return job;
}

} // namespace zevo
