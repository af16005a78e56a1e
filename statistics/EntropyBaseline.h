#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "statistics/StatisticsResults.h"

namespace zevo {

// Groups simulated for each chance baseline of the entropy concordance.
inline constexpr int32_t kEntropyBaselineSamples = 20000;

// The simulated groups come in this many blocks. Block b draws from four streams of pcg-cpp's pcg64,
// pcg64(kEntropyBaselineSeed, 4b + s) for s = 0..3, in rounds of one word from each stream in that
// order; a group takes as many rounds as ceil(m·ceil(L/64)/4), its experts the words in turn, ceil(L/64)
// each, whose bits (lowest first, word by word) answer the pairs in answer order (a set bit chooses the
// first object). The bits past the last pair and the words past the last expert are not used.
inline constexpr int32_t kEntropyBaselineBlocks = 8;
inline constexpr int32_t kEntropyBaselineStreams = 4;
inline constexpr uint64_t kEntropyBaselineSeed = 20121105;

// The entropy concordance of `samples` simulated groups of m experts and n objects in which every expert
// answers every pair by a fair coin, sorted ascending. The generator has a fixed seed, so the same m and
// n give the same values on every run and every platform.
std::vector<double> SimulateEntropyConcordance(int32_t m, int32_t n,
                                               int32_t samples = kEntropyBaselineSamples);

// The simulated values depend only on m and n; a cache kept by the caller (the window, a command-line
// run) simulates each size once. Safe to share between threads.
class EntropyBaselineCache {
public:
    const std::vector<double>& Samples(int32_t m, int32_t n);

private:
    std::mutex mutex_;
    std::map<std::pair<int32_t, int32_t>, std::vector<double>> samples_;
};

// The mean and 95% quantile of the simulated values, how many are at least `observed` (a value less than
// 1e-9 below it counts, as the concordance takes few distinct values in small groups) and the Monte Carlo
// p-value (k + 1)/(N + 1). The quantile is
// the smallest simulated value with at least 95% of them at or below it.
EntropyBaselineFigures SummariseEntropyBaseline(const std::vector<double>& sortedSamples, double observed);

} // namespace zevo
