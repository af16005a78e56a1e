#include "statistics/EntropyBaseline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/sort/spreadsort/float_sort.hpp>

#include "core/AnalysisState.h"

namespace zevo {
namespace {

constexpr uint64_t kSeed = kEntropyBaselineSeed;

// Coins are read from the generator's words eight at a time: a byte decides eight pairs of one expert.
constexpr int32_t kCoinsPerChunk = 8;

// What the simulation of one group size looks up. An expert's points for the n objects are kept in one
// 64-bit word, four bits an object (at most 14 points); the points a byte of coins gives are looked up
// per byte of the answer string, so an expert's points are the sum of ceil(L/8) table entries.
struct Tables {
    int32_t chunks = 0;
    uint32_t lastMask = 0xFF;                      // the coins of the last byte that belong to pairs
    std::vector<std::array<uint64_t, 256>> points; // [chunk][byte]
    // [byte] = f(low four bits) + f(high four bits), f(c) = c ln c: the entropy terms of two cells of
    // the table of how many experts gave an object each number of points.
    std::array<double, 256> cellPairs{};
    // [byte] = the counts that two experts with points (low four bits, high four bits) add to an
    // object's cells; 15 points stands for no expert.
    std::array<uint64_t, 256> twoExperts{};
};

Tables MakeTables(int32_t n) {
    Tables t;
    const int32_t pairs = n * (n - 1) / 2;
    t.chunks = (pairs + kCoinsPerChunk - 1) / kCoinsPerChunk;
    if (pairs % kCoinsPerChunk != 0) {
        t.lastMask = (1u << (pairs % kCoinsPerChunk)) - 1;
    }
    std::vector<std::pair<int32_t, int32_t>> order; // the pairs in answer order
    for (int32_t i = 0; i < n - 1; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            order.emplace_back(i, j);
        }
    }
    t.points.assign(static_cast<std::size_t>(t.chunks), {});
    for (int32_t chunk = 0; chunk < t.chunks; ++chunk) {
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
    std::array<double, 16> f{};
    for (int32_t c = 2; c < 16; ++c) {
        f[static_cast<std::size_t>(c)] = c * std::log(static_cast<double>(c));
    }
    for (uint32_t byte = 0; byte < 256; ++byte) {
        t.cellPairs[byte] = f[byte & 0xFu] + f[byte >> 4];
        t.twoExperts[byte] =
            (uint64_t{1} << (4 * (byte & 0xFu))) + (byte >> 4 == 0xFu ? 0 : uint64_t{1} << (4 * (byte >> 4)));
    }
    return t;
}

// The generator's words, a byte at a time (from the low end, so the same on every platform).
struct CoinSource {
    std::mt19937_64& random;
    uint64_t word = 0;
    int32_t bytesLeft = 0;

    uint32_t NextByte() {
        if (bytesLeft == 0) {
            word = random();
            bytesLeft = 8;
        }
        const auto byte = static_cast<uint32_t>(word & 0xFFu);
        word >>= 8;
        --bytesLeft;
        return byte;
    }
};

// One simulated group's sum over objects and points of c ln c, c the number of experts who gave the
// object that many points. The object count is a template parameter so that the loops over the bytes
// of an answer and over the objects unroll.
template <int32_t N> uint64_t ExpertPoints(const Tables& t, CoinSource& coins) {
    constexpr int32_t kChunks = (N * (N - 1) / 2 + kCoinsPerChunk - 1) / kCoinsPerChunk;
    uint64_t points = 0;
    for (int32_t chunk = 0; chunk < kChunks; ++chunk) {
        uint32_t byte = coins.NextByte();
        if (chunk + 1 == kChunks) {
            byte &= t.lastMask;
        }
        points += t.points[static_cast<std::size_t>(chunk)][byte];
    }
    return points;
}

template <int32_t N> double SimulateCellTerms(const Tables& t, int32_t m, std::mt19937_64& random) {
    constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
    // [object] = how many experts gave it 0, 1, ... points, four bits a count (at most 15 experts).
    std::array<uint64_t, N> cells{};
    CoinSource coins{random};
    // Two experts at a time: a byte holds both experts' points for one object, and one look-up adds
    // both to the object's counts. With an odd m the last expert is paired with no one (15 points,
    // which the look-up ignores).
    for (int32_t e = 0; e < m; e += 2) {
        const uint64_t first = ExpertPoints<N>(t, coins);
        const uint64_t second = e + 1 < m ? ExpertPoints<N>(t, coins) : ~uint64_t{0};
        const uint64_t even = (first & kLowNibbles) | ((second & kLowNibbles) << 4);
        const uint64_t odd = ((first >> 4) & kLowNibbles) | (second & ~kLowNibbles);
        for (int32_t i = 0; i < N; ++i) {
            const uint64_t both = i % 2 == 0 ? even : odd;
            cells[i] += t.twoExperts[(both >> (8 * (i / 2))) & 0xFFu];
        }
    }
    double sum = 0;
    for (int32_t i = 0; i < N; ++i) {
        for (int32_t b = 0; b < 8; ++b) {
            sum += t.cellPairs[(cells[i] >> (8 * b)) & 0xFFu];
        }
    }
    return sum;
}

using Simulator = double (*)(const Tables&, int32_t, std::mt19937_64&);

template <int32_t... Ns>
constexpr std::array<Simulator, MaxObjects + 1> Simulators(std::integer_sequence<int32_t, Ns...>) {
    return {(Ns >= 2 ? &SimulateCellTerms<(Ns >= 2 ? Ns : 2)> : nullptr)...};
}

// [n] = the simulation for n objects, 2 <= n <= 15.
constexpr std::array<Simulator, MaxObjects + 1> kSimulators =
    Simulators(std::make_integer_sequence<int32_t, MaxObjects + 1>{});

// The blocks of samples, and the threads that share them: the calling one and up to three more. The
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
    const Tables tables = MakeTables(n);
    // The report's concordance 1 - H / (n ln n) with H = -sum p ln p over the cells, p = c/m, which is
    // n ln m - (1/m) sum c ln c since every object's counts add up to m.
    const double hMax = n * std::log(static_cast<double>(n));
    const double nLnM = n * std::log(static_cast<double>(m));
    const Simulator simulate = kSimulators[static_cast<std::size_t>(n)];
    // The samples come in a fixed number of blocks, each from its own generator, so that the values are
    // the same however many threads share the blocks (and on every platform: the engine and the seed
    // sequence are defined exactly by the standard).
    auto runBlock = [&](int32_t block) {
        std::seed_seq seeds{kSeed, static_cast<uint64_t>(block)};
        std::mt19937_64 random(seeds);
        const auto first = static_cast<int64_t>(samples) * block / kBlocks;
        const auto last = static_cast<int64_t>(samples) * (block + 1) / kBlocks;
        for (int64_t k = first; k < last; ++k) {
            const double h = nLnM - simulate(tables, m, random) / m;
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
