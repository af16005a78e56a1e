// Speed of the analysis run, of opening a group folder, and of the whole `zevo-pair report`, on the
// 15-expert, 15-object sample group next to the built programs.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/AnalysisRun.h"
#include "files/AnswerFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path SampleGroup() { return ProgramFolder() / "Groups" / "Energy15"; }

zevo::OpenedGroup LoadSample(const zevo::LocaleServices& locale) {
    zevo::LineBuffer buffer;
    zevo::Result<zevo::OpenedGroup> group = zevo::OpenGroupFolder(SampleGroup(), zevo::CipherKey(), locale, buffer);
    if (!group) {
        throw std::runtime_error(group.error().message);
    }
    return std::move(group).value();
}

// Decoding the answers to the finished report lines, with the real locale services.
void BM_AnalysisRun(benchmark::State& st) {
    const auto locale = zevo::CreateLocaleServices("ru_RU");
    const zevo::OpenedGroup group = LoadSample(*locale);
    zevo::AnalysisState state;
    zevo::ApplyGroup(state, static_cast<int32_t>(group.rows.size()), group.objects);
    zevo::ReportLines report;
    for (auto _ : st) {
        const zevo::Status ran =
            zevo::RunAnalysis(state, zevo::AnalysisInput{group.rows, group.groupCode, 1.96}, *locale, report);
        benchmark::DoNotOptimize(ran);
        benchmark::DoNotOptimize(report);
    }
    st.counters["lines"] = static_cast<double>(report.size());
}
BENCHMARK(BM_AnalysisRun)->Unit(benchmark::kMicrosecond);

// Listing, sorting, reading and deciphering the 15 answer files.
void BM_OpenGroupFolder(benchmark::State& st) {
    const auto locale = zevo::CreateLocaleServices("ru_RU");
    zevo::LineBuffer buffer;
    for (auto _ : st) {
        auto group = zevo::OpenGroupFolder(SampleGroup(), zevo::CipherKey(), *locale, buffer);
        benchmark::DoNotOptimize(group);
    }
}
BENCHMARK(BM_OpenGroupFolder)->Unit(benchmark::kMicrosecond);

// The whole command, process start included, writing the report file.
void BM_ReportCommand(benchmark::State& st) {
    const std::string program = (ProgramFolder() / "zevo-pair").string();
    const std::string group = SampleGroup().string();
    const std::string output = (fs::temp_directory_path() / "zevo-bench-report.txt").string();
    std::vector<std::string> args = {program, "report", group, "--output", output};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (auto _ : st) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            st.SkipWithError("cannot start zevo-pair");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            st.SkipWithError("zevo-pair report failed");
            break;
        }
    }
    fs::remove(output);
}
BENCHMARK(BM_ReportCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
