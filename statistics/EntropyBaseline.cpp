#include "statistics/EntropyBaseline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/sort/spreadsort/float_sort.hpp>
#include <pcg_random.hpp>

#include "core/AnalysisState.h"

namespace zevo {
namespace {

// The simulation's generator: PCG64 (pcg-cpp's 128-bit linear congruential generator with the XSL-RR
// output), defined exactly by its algorithm, so its words are the same on every platform, with streams of
// its own for each block. A word costs a few multiplications, a fraction of the Mersenne Twister's.
using CoinGenerator = pcg64;

// Each block draws from four streams in turn, a word from each: one generator's words follow one another
// through a chain of multiplications, and four independent chains keep the processor busy.
constexpr int32_t kStreams = kEntropyBaselineStreams;
using CoinStreams = std::array<CoinGenerator, kStreams>;

constexpr uint64_t kSeed = kEntropyBaselineSeed;

// Coins are looked up eight at a time: a byte decides eight pairs of one expert.
constexpr int32_t kCoinsPerChunk = 8;
constexpr int32_t kMostChunks = (MaxObjects * (MaxObjects - 1) / 2 + kCoinsPerChunk - 1) / kCoinsPerChunk;

// The entropy terms are summed as integers in units of 2^-48 (a group's sum stays below 2^58), exact
// and independent of the order of the additions; a term's rounding, below 2^-49, is far below the
// figures' precision.
constexpr double kTermScale = 281474976710656.0; // 2^48

// What the simulation of one group size looks up. An expert's points for the n objects are kept in one
// 64-bit word, four bits an object (at most 14 points); the points a byte of coins gives are looked up
// per byte of the answer string, so an expert's points are the sum of ceil(L/8) table entries. Coins
// past the last pair add nothing.
struct Tables {
    std::array<std::array<uint64_t, 256>, kMostChunks> points{}; // [chunk][byte]
    // [byte] = f(low four bits) + f(high four bits) in units of 2^-48, f(c) = c ln c: the entropy terms
    // of two cells of the table of how many experts gave an object each number of points.
    std::array<int64_t, 256> cellPairs{};
    // [byte] = the counts that two experts with points (low four bits, high four bits) add to an
    // object's cells; 15 points stands for no expert.
    std::array<uint64_t, 256> twoExperts{};
};

void MakeTables(int32_t n, Tables& t) {
    const int32_t pairs = n * (n - 1) / 2;
    const int32_t chunks = (pairs + kCoinsPerChunk - 1) / kCoinsPerChunk;
    std::vector<std::pair<int32_t, int32_t>> order; // the pairs in answer order
    for (int32_t i = 0; i < n - 1; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            order.emplace_back(i, j);
        }
    }
    for (int32_t chunk = 0; chunk < chunks; ++chunk) {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint64_t sum = 0;
            for (int32_t bit = 0; bit < kCoinsPerChunk; ++bit) {
                const int32_t k = chunk * kCoinsPerChunk + bit;
                if (k < pairs) {
                    const auto [i, j] = order[static_cast<std::size_t>(k)];
                    sum += uint64_t{1} << (4 * ((byte >> bit) & 1u ? i : j));
                }
            }
            t.points[static_cast<std::size_t>(chunk)][byte] = sum;
        }
    }
    std::array<int64_t, 16> f{};
    for (int32_t c = 2; c < 16; ++c) {
        f[static_cast<std::size_t>(c)] = std::llround(c * std::log(static_cast<double>(c)) * kTermScale);
    }
    for (uint32_t byte = 0; byte < 256; ++byte) {
        t.cellPairs[byte] = f[byte & 0xFu] + f[byte >> 4];
        t.twoExperts[byte] =
            (uint64_t{1} << (4 * (byte & 0xFu))) + (byte >> 4 == 0xFu ? 0 : uint64_t{1} << (4 * (byte >> 4)));
    }
}

// A word's bytes from the low end, on every platform.
void StoreBytes(uint64_t word, uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &word, sizeof word);
    } else {
        for (int32_t b = 0; b < 8; ++b) {
            bytes[b] = static_cast<uint8_t>(word >> (8 * b));
        }
    }
}

// One simulated group's sum over objects and points of c ln c (units of 2^-48), c the number of experts
// who gave the object that many points. The object count is a template parameter so that the loops over
// an expert's bytes and over the objects unroll. The coins, the points and the counts pass through small
// arrays of bytes, from which a byte is one load rather than a shift and a mask.
template <int32_t N> int64_t SimulateCellTerms(const Tables& t, int32_t m, CoinStreams& random) {
    constexpr int32_t kChunks = (N * (N - 1) / 2 + kCoinsPerChunk - 1) / kCoinsPerChunk;
    constexpr int32_t kWords = (kChunks + 7) / 8; // an expert's words of coins
    // A group's words: rounds of one word from each stream, as many rounds as its experts need.
    constexpr int32_t kMostRounds = (kWords * MaxExperts + kStreams - 1) / kStreams;
    std::array<uint8_t, 8 * kStreams * kMostRounds> coins;
    for (int32_t round = 0; round < (m * kWords + kStreams - 1) / kStreams; ++round) {
        for (int32_t s = 0; s < kStreams; ++s) {
            StoreBytes(random[static_cast<std::size_t>(s)](),
                       &coins[static_cast<std::size_t>(8 * (kStreams * round + s))]);
        }
    }
    // [expert] = the expert's points; one more expert of 15 points everywhere stands for no one, for
    // the pairs of experts below when m is odd.
    std::array<uint64_t, MaxExperts + 1> points;
    for (int32_t e = 0; e < m; ++e) {
        const uint8_t* bytes = &coins[static_cast<std::size_t>(8 * kWords * e)];
        uint64_t sum = 0;
        for (int32_t chunk = 0; chunk < kChunks; ++chunk) {
            sum += t.points[static_cast<std::size_t>(chunk)][bytes[chunk]];
        }
        points[static_cast<std::size_t>(e)] = sum;
    }
    points[static_cast<std::size_t>(m)] = ~uint64_t{0};
    // Two experts at a time: a byte holds both experts' points for one object (the first's in the low
    // four bits), and one look-up adds both to the object's counts. [pair][i % 2][i / 2] for object i.
    constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
    const int32_t expertPairs = (m + 1) / 2;
    std::array<std::array<uint8_t, 16>, (MaxExperts + 1) / 2> both;
    for (int32_t a = 0; a < expertPairs; ++a) {
        const uint64_t first = points[static_cast<std::size_t>(2 * a)];
        const uint64_t second = points[static_cast<std::size_t>(2 * a + 1)];
        StoreBytes((first & kLowNibbles) | ((second & kLowNibbles) << 4),
                   &both[static_cast<std::size_t>(a)][0]);
        StoreBytes(((first >> 4) & kLowNibbles) | (second & ~kLowNibbles),
                   &both[static_cast<std::size_t>(a)][8]);
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < N; ++i) {
        // How many experts gave object i 0, 1, ... points, four bits a count (at most 15 experts).
        uint64_t cells = 0;
        for (int32_t a = 0; a < expertPairs; ++a) {
            cells += t.twoExperts[both[static_cast<std::size_t>(a)]
                                      [static_cast<std::size_t>(8 * (i % 2) + i / 2)]];
        }
        std::array<uint8_t, 8> counts;
        StoreBytes(cells, counts.data());
        for (const uint8_t two : counts) {
            sum += t.cellPairs[two];
        }
    }
    return sum;
}

using Simulator = int64_t (*)(const Tables&, int32_t, CoinStreams&);

template <int32_t... Ns>
constexpr std::array<Simulator, MaxObjects + 1> Simulators(std::integer_sequence<int32_t, Ns...>) {
    return {(Ns >= 2 ? &SimulateCellTerms<(Ns >= 2 ? Ns : 2)> : nullptr)...};
}

// [n] = the simulation for n objects, 2 <= n <= 15.
constexpr std::array<Simulator, MaxObjects + 1> kSimulators =
    Simulators(std::make_integer_sequence<int32_t, MaxObjects + 1>{});

// The blocks of samples, and the threads that share them: the calling one and up to seven more. The
// simulation takes most of a significance run, and the threads make it several times shorter; a thread
// that cannot be started (under a limit of processes or memory) leaves its blocks to the others.
constexpr int32_t kBlocks = kEntropyBaselineBlocks;
constexpr int32_t kMostHelpers = 7;

void RunBlocks(const std::function<void(int32_t)>& runBlock) {
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t block = next++; block < kBlocks; block = next++) {
            runBlock(block);
        }
    };
    const int32_t helpers =
        std::min<int32_t>(kMostHelpers, static_cast<int32_t>(std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace

std::vector<double> SimulateEntropyConcordance(int32_t m, int32_t n, int32_t samples) {
    std::vector<double> values;
    if (m < 1 || m > MaxExperts || n < 2 || n > MaxObjects || samples < 1) {
        return values;
    }
    values.resize(static_cast<std::size_t>(samples));
    const auto tables = std::make_unique<Tables>();
    MakeTables(n, *tables);
    // The report's concordance 1 - H / (n ln n) with H = -sum p ln p over the cells, p = c/m, which is
    // n ln m - (1/m) sum c ln c since every object's counts add up to m.
    const double hMax = n * std::log(static_cast<double>(n));
    const double nLnM = n * std::log(static_cast<double>(m));
    const Simulator simulate = kSimulators[static_cast<std::size_t>(n)];
    // The samples come in a fixed number of blocks, each from its own stream of the generator, so that the
    // values are the same however many threads share the blocks.
    auto runBlock = [&](int32_t block) {
        CoinStreams random;
        for (int32_t s = 0; s < kStreams; ++s) {
            random[static_cast<std::size_t>(s)] =
                CoinGenerator(kSeed, static_cast<uint64_t>(kStreams * block + s));
        }
        const auto first = static_cast<int64_t>(samples) * block / kBlocks;
        const auto last = static_cast<int64_t>(samples) * (block + 1) / kBlocks;
        for (int64_t k = first; k < last; ++k) {
            const double terms = static_cast<double>(simulate(*tables, m, random)) / kTermScale;
            const double h = nLnM - terms / m;
            values[static_cast<std::size_t>(k)] = 1 - h / hMax;
        }
    };
    RunBlocks(runBlock);
    // The values are at least 0, where the spreadsort of doubles is a radix sort on their bit patterns.
    boost::sort::spreadsort::float_sort(values.begin(), values.end());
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
