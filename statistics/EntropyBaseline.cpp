#include "statistics/EntropyBaseline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "core/AnalysisState.h"

namespace zevo {
namespace {

constexpr uint64_t kSeed = 20121105;

} // namespace

std::vector<double> SimulateEntropyConcordance(int32_t m, int32_t n, int32_t samples) {
    std::vector<double> values;
    if (m < 1 || n < 2 || n > MaxObjects || samples < 1) {
        return values;
    }
    values.reserve(static_cast<std::size_t>(samples));
    // The same entropy terms as the report's concordance: a count c of m experts adds -p ln p, p = c/m.
    std::array<long double, MaxExperts + 1> terms{};
    for (int32_t c = 1; c <= m; ++c) {
        const long double p = static_cast<long double>(c) / m;
        terms[static_cast<std::size_t>(c)] = p * std::log(p);
    }
    const long double hMax = n * std::log(static_cast<long double>(n));
    std::mt19937_64 random(kSeed);
    for (int32_t sample = 0; sample < samples; ++sample) {
        // [object][points] = how many experts gave the object that many points.
        std::array<std::array<int32_t, MaxObjects>, MaxObjects> distribution{};
        for (int32_t e = 0; e < m; ++e) {
            std::array<int32_t, MaxObjects> points{};
            uint64_t bits = random();
            int32_t left = 64;
            for (int32_t i = 0; i < n - 1; ++i) {
                for (int32_t j = i + 1; j < n; ++j) {
                    if (left == 0) {
                        bits = random();
                        left = 64;
                    }
                    ++points[(bits & 1u) != 0 ? i : j];
                    bits >>= 1;
                    --left;
                }
            }
            for (int32_t i = 0; i < n; ++i) {
                ++distribution[i][points[i]];
            }
        }
        long double h = 0;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t r = 0; r < n; ++r) {
                if (const int32_t c = distribution[i][r]; c > 0) {
                    h -= terms[static_cast<std::size_t>(c)];
                }
            }
        }
        values.push_back(static_cast<double>(1 - h / hMax));
    }
    std::sort(values.begin(), values.end());
    return values;
}

const std::vector<double>& EntropyBaselineCache::Samples(int32_t m, int32_t n) {
    const std::lock_guard lock(mutex_);
    const auto key = std::make_pair(m, n);
    auto found = samples_.find(key);
    if (found == samples_.end()) {
        found = samples_.emplace(key, SimulateEntropyConcordance(m, n)).first;
    }
    return found->second;
}

EntropyBaselineFigures SummariseEntropyBaseline(const std::vector<double>& sortedSamples, double observed) {
    EntropyBaselineFigures result;
    result.observed = observed;
    const std::size_t count = sortedSamples.size();
    result.samples = static_cast<int32_t>(count);
    if (count == 0) {
        return result;
    }
    long double sum = 0;
    for (const double v : sortedSamples) {
        sum += v;
    }
    result.mean = static_cast<double>(sum / static_cast<long double>(count));
    const std::size_t rank = (95 * count + 99) / 100; // ceil(0.95 count), from 1
    result.quantile95 = sortedSamples[std::max<std::size_t>(rank, 1) - 1];
    const auto atLeast = std::lower_bound(sortedSamples.begin(), sortedSamples.end(), observed - 1e-9);
    result.pValue = static_cast<double>(sortedSamples.end() - atLeast) / static_cast<double>(count);
    return result;
}

} // namespace zevo
