#include "charts/ReportDocument.h"

#include "charts/ChartBuilders.h"

namespace zevo {

RenderJob ReportDocumentJob(const std::vector<std::string>& reportLines, const ChartData& data,
                            const std::string& dateTime) {
    RenderJob job;
    job.output = RenderJob::Output::Pdf;
    job.documentTitle = "Анализ парных сравнений: " + data.groupCode;
    job.header = "Анализ парных сравнений · группа " + data.groupCode + " · " + dateTime;
    job.reportLines = reportLines;
    for (const ChartKind kind : AllChartKinds) {
        job.scenes.push_back(BuildChart(kind, data, DocumentChartWidth, DocumentChartHeight));
    }
    return job;
}

} // namespace zevo
