// Speed of the scale models of `zevo-pair scale` in-process: the fit alone, on judgements drawn from a
// Bradley-Terry model (bench/scale-vs-r times whole processes against R). 200 objects with 30,000
// judgements, and 2,000 objects with 200,000; Davidson's model on the 200 with a fifth of ties.
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

#include "statistics/JudgementModels.h"

namespace {

// Times the model fit alone on made-up pairwise judgements. Each BM function passes its size, tie
// share and model to Fit, which has Panel build the tallies once before the timed loop, so drawing
// them is not measured. Panel seeds its generator with a constant, so repeated runs of one build
// fit the same data. It needs n of at least 2, because it draws until two different objects come
// up.
zevo::JudgementTallies Panel(int32_t n, int32_t judgements, double tieShare) {
    std::mt19937 random(22);
    std::uniform_int_distribution<int32_t> object(0, n - 1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::map<std::pair<int32_t, int32_t>, zevo::PairTally> pairs;
    for (int32_t k = 0; k < judgements; ++k) {
        const int32_t a = object(random);
        const int32_t b = object(random);
        if (a == b) {
            // Undo the count, so that an object drawn against itself is redrawn and the total
            // stays exactly `judgements`.
            --k;
            continue;
        }
        const int32_t i = std::min(a, b);
        const int32_t j = std::max(a, b);
        zevo::PairTally& t = pairs.try_emplace({i, j}, zevo::PairTally{i, j, 0, 0, 0}).first->second;
        // As i < j, the exponent is negative and the lower index is favoured: with n = 200,
        // objects 0 and 199 give 1 / (1 + e^-4), about 0.98, while neighbours give about 0.505.
        const double p = 1 / (1 + std::exp(4.0 * (i - j) / (n - 1)));
        // unit draws from [0, 1), so a tie share of 0 yields no ties.
        if (unit(random) < tieShare) {
            t.ties += 1;
        } else if (unit(random) < p) {
            t.winsI += 1;
        } else {
            t.winsJ += 1;
        }
    }
    zevo::JudgementTallies tallies;
    tallies.n = n;
    for (const auto& [key, t] : pairs) {
        tallies.pairs.push_back(t);
    }
    return tallies;
}

void Fit(benchmark::State& state, int32_t n, int32_t judgements, double tieShare,
         zevo::JudgementModel model) {
    const zevo::JudgementTallies tallies = Panel(n, judgements, tieShare);
    for (auto _ : state) {
        const auto fit = zevo::FitJudgementModel(tallies, model);
        if (!fit) {
            throw std::runtime_error("the fit broke down");
        }
        benchmark::DoNotOptimize(fit->abilities.data());
    }
}

void BM_BradleyTerry200(benchmark::State& state) {
    Fit(state, 200, 30000, 0, zevo::JudgementModel::BradleyTerry);
}
void BM_Davidson200(benchmark::State& state) {
    Fit(state, 200, 30000, 0.2, zevo::JudgementModel::Davidson);
}
void BM_BradleyTerry2000(benchmark::State& state) {
    Fit(state, 2000, 200000, 0, zevo::JudgementModel::BradleyTerry);
}

BENCHMARK(BM_BradleyTerry200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Davidson200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BradleyTerry2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
