#include "statistics/EntropyBaseline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>

#include "core/AnalysisState.h"

namespace zevo {
namespace {

constexpr uint64_t kSeed = 20121105;

// Set bits of a byte; a table, because the baseline x86-64 target has no population-count instruction
// and the library call for it took a quarter of the simulation's time.
constexpr std::array<uint8_t, 256> kBitCounts = [] {
    std::array<uint8_t, 256> counts{};
    for (int v = 0; v < 256; ++v) {
        counts[static_cast<std::size_t>(v)] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(v)));
    }
    return counts;
}();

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
            // Row i holds the expert's choices in the pairs (i, j > i) as bits j, set when i was chosen.
            // Object i wins its row's set bits and the pairs (k < i, i) whose bit i is clear; how many
            // rows have bit i set is counted for every i at once, in the four bit planes of a counter.
            uint32_t planes[4] = {};
            std::array<uint32_t, MaxObjects> rows{};
            uint64_t bits = 0;
            int32_t left = 0;
            for (int32_t i = 0; i < n - 1; ++i) {
                const int32_t length = n - 1 - i;
                if (left < length) {
                    bits = random();
                    left = 64;
                }
                const uint32_t row = static_cast<uint32_t>(bits & ((uint64_t{1} << length) - 1)) << (i + 1);
                bits >>= length;
                left -= length;
                rows[i] = row;
                uint32_t carry = row;
                for (uint32_t& plane : planes) {
                    const uint32_t next = plane & carry;
                    plane ^= carry;
                    carry = next;
                }
            }
            for (int32_t i = 0; i < n; ++i) {
                const int32_t beatenBy =
                    static_cast<int32_t>(((planes[0] >> i) & 1u) | (((planes[1] >> i) & 1u) << 1) |
                                         (((planes[2] >> i) & 1u) << 2) | (((planes[3] >> i) & 1u) << 3));
                const int32_t points =
                    kBitCounts[rows[i] & 0xFFu] + kBitCounts[(rows[i] >> 8) & 0xFFu] + i - beatenBy;
                ++distribution[i][points];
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
    result.atLeast = static_cast<int32_t>(sortedSamples.end() - atLeast);
    result.pValue = static_cast<double>(result.atLeast + 1) / static_cast<double>(count + 1);
    return result;
}

} // namespace zevo
