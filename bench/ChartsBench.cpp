// Speed of the charts and exports of the 15-expert, 15-object sample group next to the built programs:
// each chart kind to SVG and to PNG (in process), the Excel workbook, the PDF of the report with its six
// chart pages, and the whole commands `zevo-pair chart --output FILE.png` and `report --format pdf`,
// which start the drawing program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>

#include "analysis/ExcelWorkbook.h"
#include "analysis/GroupAnalysis.h"
#include "analysis/ReportFrame.h"
#include "charts/ChartBuilders.h"
#include "charts/ReportDocument.h"
#include "charts/ResultsChartData.h"
#include "charts/SvgWriter.h"
#include "render/ScenePainter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct Sample {
    zevo::AnalysisResults results;
    std::vector<std::string> report;
    zevo::ChartData data;
};

const Sample& EnergySample() {
    static const Sample sample = [] {
        const auto locale = zevo::CreateLocaleServices("ru_RU");
        zevo::Result<zevo::GroupAnalysis> analysis =
            zevo::AnalyseGroupAt(ProgramFolder() / "Groups" / "Energy15", {}, zevo::CipherKey(), *locale);
        if (!analysis) {
            throw std::runtime_error(analysis.error().message);
        }
        Sample made;
        made.results = std::move(analysis->results);
        zevo::ReportLines lines;
        zevo::WriteReport(made.results, *locale, lines);
        made.report.assign(lines.Lines().begin(), lines.Lines().end());
        made.data = zevo::ChartDataFromResults(made.results, ",");
        return made;
    }();
    return sample;
}

zevo::ChartKind KindOf(const benchmark::State& st) {
    return zevo::AllChartKinds[static_cast<std::size_t>(st.range(0))];
}

void NameKinds(benchmark::internal::Benchmark* b) {
    for (std::size_t k = 0; k < zevo::AllChartKinds.size(); ++k) {
        b->Arg(static_cast<int64_t>(k));
    }
}

// Laying out the chart and writing its SVG document.
void BM_ChartToSvg(benchmark::State& st) {
    const Sample& sample = EnergySample();
    const zevo::ChartKind kind = KindOf(st);
    st.SetLabel(std::string(zevo::ChartKindName(kind)));
    for (auto _ : st) {
        const std::string svg = zevo::WriteSvg(zevo::BuildChart(kind, sample.data, 800, 600));
        benchmark::DoNotOptimize(svg.data());
    }
}
BENCHMARK(BM_ChartToSvg)->Apply(NameKinds)->Unit(benchmark::kMillisecond);

// Laying out the chart, painting it at 800 x 600 and encoding the PNG.
void BM_ChartToPng(benchmark::State& st) {
    const Sample& sample = EnergySample();
    const zevo::ChartKind kind = KindOf(st);
    st.SetLabel(std::string(zevo::ChartKindName(kind)));
    for (auto _ : st) {
        const QByteArray png = zevo::ScenePng(zevo::BuildChart(kind, sample.data, 800, 600));
        benchmark::DoNotOptimize(png.constData());
    }
}
BENCHMARK(BM_ChartToPng)->Apply(NameKinds)->Unit(benchmark::kMillisecond);

void BM_Workbook(benchmark::State& st) {
    const Sample& sample = EnergySample();
    for (auto _ : st) {
        zevo::Result<std::string> book = zevo::WriteExcelWorkbook(sample.results, "22.12.2026 10:00:00");
        benchmark::DoNotOptimize(book);
    }
}
BENCHMARK(BM_Workbook)->Unit(benchmark::kMillisecond);

// The report's pages and the six chart pages.
void BM_Pdf(benchmark::State& st) {
    const Sample& sample = EnergySample();
    for (auto _ : st) {
        const QByteArray pdf =
            zevo::ReportPdf(zevo::ReportDocumentJob(sample.report, sample.data, "22.12.2026 10:00:00"));
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond);

bool RunZevoPair(std::vector<std::string> args) {
    const std::string program = (ProgramFolder() / "zevo-pair").string();
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole commands, with the start of zevo-pair and of the drawing program (Qt's start included).
void BM_ChartCommand(benchmark::State& st) {
    const bool png = st.range(0) == 1;
    st.SetLabel(png ? "png" : "svg");
    const std::string output =
        (fs::temp_directory_path() / (png ? "zevo-bench.png" : "zevo-bench.svg")).string();
    for (auto _ : st) {
        if (!RunZevoPair({"chart", (ProgramFolder() / "Groups" / "Energy15").string(), "--kind", "shares",
                          "--output", output})) {
            st.SkipWithError("zevo-pair chart failed");
            break;
        }
    }
}
BENCHMARK(BM_ChartCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfCommand(benchmark::State& st) {
    const std::string output = (fs::temp_directory_path() / "zevo-bench.pdf").string();
    for (auto _ : st) {
        if (!RunZevoPair({"report", (ProgramFolder() / "Groups" / "Energy15").string(), "--format", "pdf",
                          "--output", output})) {
            st.SkipWithError("zevo-pair report --format pdf failed");
            break;
        }
    }
}
BENCHMARK(BM_PdfCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
