// Speed of the analysis run, of opening a group folder, and of the whole `zevo-pair report`, on the
// 15-expert, 15-object sample group next to the built programs; and of 200 groups in one
// `report --output-dir` call against 200 single `report --output` calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/AnalysisRun.h"
#include "core/Defaults.h"
#include "files/AnswerFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}
fs::path SampleGroup() {
    return ProgramFolder() / zevo::GroupsFolderName / "Energy15";
}

zevo::OpenedGroup LoadSample(const zevo::LocaleServices& locale) {
    zevo::LineBuffer buffer;
    zevo::Result<zevo::OpenedGroup> group =
        zevo::OpenGroupFolder(SampleGroup(), zevo::CipherKey(), locale, buffer);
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
        const zevo::Status ran = zevo::RunAnalysis(
            state, zevo::AnalysisInput{group.rows, group.groupCode, zevo::DefaultOutlierFactor}, *locale,
            report);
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

// Runs the program with `args` and waits for it; false unless it exits with 0.
bool RunProgram(std::vector<std::string> args) {
    const std::string program = (ProgramFolder() / "zevo-pair").string();
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The summary line of --output-dir is not the benchmark's output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole command, process start included, writing the report file.
void BM_ReportCommand(benchmark::State& st) {
    const std::string output = (fs::temp_directory_path() / "zevo-bench-report.txt").string();
    for (auto _ : st) {
        if (!RunProgram({"report", SampleGroup().string(), "--output", output})) {
            st.SkipWithError("zevo-pair report failed");
            break;
        }
    }
    fs::remove(output);
}
BENCHMARK(BM_ReportCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kManyGroups = 200;

// 200 group folders, copies of the three sample groups under the names G000 to G199, in a scratch folder.
class ManyGroups {
public:
    ManyGroups() : root_(fs::temp_directory_path() / ("zevo-bench-groups-" + std::to_string(::getpid()))) {
        const fs::path samples[] = {SampleGroup(), ProgramFolder() / zevo::GroupsFolderName / "Laptops",
                                    ProgramFolder() / zevo::GroupsFolderName / "Кофейня"};
        for (int k = 0; k < kManyGroups; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "G%03d", k);
            const fs::path folder = root_ / "groups" / name;
            fs::create_directories(folder);
            fs::copy(samples[k % 3], folder, fs::copy_options::recursive);
            paths_.push_back(folder.string());
        }
    }
    ~ManyGroups() { fs::remove_all(root_); }

    const std::vector<std::string>& Paths() const { return paths_; }
    fs::path Output(const char* name) const { return root_ / name; }

private:
    fs::path root_;
    std::vector<std::string> paths_;
};

// A report file without its first line, which holds the moment it was written.
std::string ReportBelowHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t end = bytes.find("\r\n");
    return end == std::string::npos ? std::string() : bytes.substr(end);
}

// One `report --output` call per group, as a script without --output-dir would do it.
void BM_ManyGroupsOneCallEach(benchmark::State& st) {
    const ManyGroups groups;
    const fs::path out = groups.Output("single");
    fs::create_directories(out);
    for (auto _ : st) {
        for (const std::string& path : groups.Paths()) {
            const std::string file = (out / (fs::path(path).filename().string() + " Pair.rtf")).string();
            if (!RunProgram({"report", path, "--output", file})) {
                st.SkipWithError("zevo-pair report failed");
                return;
            }
        }
    }
    st.counters["groups/s"] =
        benchmark::Counter(static_cast<double>(kManyGroups), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ManyGroupsOneCallEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// All 200 groups in one `report --output-dir` call with --jobs 1 (argument 1) or the default (0); the
// first run checks that every file equals the one a single call writes, bar the moment in its header.
void BM_ManyGroupsOneCall(benchmark::State& st) {
    const ManyGroups groups;
    const fs::path out = groups.Output("many");
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), groups.Paths().begin(), groups.Paths().end());
    args.insert(args.end(), {"--output-dir", out.string()});
    if (st.range(0) > 0) {
        args.insert(args.end(), {"--jobs", std::to_string(st.range(0))});
    }
    if (!RunProgram(args)) {
        st.SkipWithError("zevo-pair report --output-dir failed");
        return;
    }
    const fs::path single = groups.Output("single.rtf");
    for (const std::string& path : groups.Paths()) {
        const std::string name = fs::path(path).filename().string() + " Pair.rtf";
        if (!RunProgram({"report", path, "--output", single.string()}) ||
            ReportBelowHeader(out / name) != ReportBelowHeader(single)) {
            st.SkipWithError(("the file of " + name + " differs from a single call's").c_str());
            return;
        }
    }
    for (auto _ : st) {
        if (!RunProgram(args)) {
            st.SkipWithError("zevo-pair report --output-dir failed");
            return;
        }
    }
    st.counters["groups/s"] =
        benchmark::Counter(static_cast<double>(kManyGroups), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ManyGroupsOneCall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
