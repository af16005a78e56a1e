// Speed of the significance step on the 15-expert, 15-object sample group next to the built programs: the
// whole step with the chance baseline of the entropy concordance already cached, the same for a group whose
// scale models need bias reduction, and the baseline's simulation alone.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>

#include "analysis/GroupAnalysis.h"
#include "core/GroupComputations.h"
#include "measures/Concordance.h"
#include "statistics/Statistics.h"
#include "statistics/StatisticsSection.h"

namespace {

namespace fs = std::filesystem;

struct Loaded {
    zevo::AnalysisState state;
    std::vector<zevo::ExpertRow> rows;
    zevo::ConcordanceResult concordance;
};

Loaded LoadSample() {
    const auto locale = zevo::CreateLocaleServices("ru_RU");
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "Groups" / "Energy15";
    zevo::Result<zevo::GroupAnalysis> analysis = zevo::AnalyseGroupAt(folder, {}, zevo::CipherKey(), *locale);
    if (!analysis) {
        throw std::runtime_error(analysis.error().message);
    }
    Loaded loaded;
    loaded.state = analysis->group.state;
    loaded.rows = std::move(analysis->group.rows);
    loaded.concordance = analysis->results.concordance;
    return loaded;
}

// Every expert prefers the first object of every pair: no maximum-likelihood estimate exists.
Loaded AllFirstGroup() {
    Loaded loaded = LoadSample();
    for (zevo::ExpertRow& row : loaded.rows) {
        row.answers.assign(105, '1');
    }
    zevo::ClearMatrices(loaded.state);
    zevo::DecodeAnswers(loaded.state, loaded.rows);
    zevo::ComputeScores(loaded.state);
    zevo::ComputeDistributionAndTotals(loaded.state);
    loaded.concordance = zevo::ComputeConcordance(loaded.state);
    return loaded;
}

void RunStep(benchmark::State& st, const Loaded& group) {
    zevo::EntropyBaselineCache cache;
    cache.Samples(group.state.m, group.state.n);
    const zevo::ReportFormatter format(",");
    const std::span<const std::string> objects =
        std::span(group.state.ShortObjectNames).first(static_cast<std::size_t>(group.state.n));
    zevo::ReportLines lines;
    for (auto _ : st) {
        const zevo::StatisticsResults results =
            zevo::ComputeStatistics(group.state, group.concordance, &cache);
        lines.Clear();
        zevo::AppendStatisticsSection(results, group.rows, objects, format, lines);
        benchmark::DoNotOptimize(results);
        benchmark::DoNotOptimize(lines);
    }
    st.counters["lines"] = static_cast<double>(lines.size());
}

// Consistency, agreement, W, the baseline's summary, both scale models, expert fit, reliability (6,435
// splits of 15 experts), the Wald differences, transitivity and the text section.
void BM_StatisticsStep(benchmark::State& st) {
    RunStep(st, LoadSample());
}
BENCHMARK(BM_StatisticsStep)->Unit(benchmark::kMicrosecond);

void BM_StatisticsStepBiasReduced(benchmark::State& st) {
    RunStep(st, AllFirstGroup());
}
BENCHMARK(BM_StatisticsStepBiasReduced)->Unit(benchmark::kMicrosecond);

// The simulated groups for one group size (what the cache keeps), on as many threads as the simulation
// takes (up to eight), and on one.
void BM_EntropyBaselineSimulation(benchmark::State& st) {
    for (auto _ : st) {
        const std::vector<double> w = zevo::SimulateEntropyConcordance(15, 15);
        benchmark::DoNotOptimize(w);
    }
    st.counters["samples"] = zevo::kEntropyBaselineSamples;
}
BENCHMARK(BM_EntropyBaselineSimulation)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
