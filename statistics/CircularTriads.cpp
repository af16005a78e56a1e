/*
 * Measures how consistent one expert's pair choices are, from the points alone.
 * ComputeExpertConsistency derives the number of circular triads, relates it to the maximum for
 * zeta, and finds how likely so few would be by chance: from tabulated counts for small n, from a
 * chi-square approximation above.
 */
#include "statistics/CircularTriads.h"

#include <algorithm>
#include <cmath>

#include "statistics/Distributions.h"

namespace zevo {
namespace {

#include "statistics/CircularTriadTables.inc"

__extension__ typedef unsigned __int128 Wide;

} // namespace

std::span<const WideCount> CircularTriadNullCounts(int32_t n) {
    switch (n) {
    case 3:
        return kCircularTriadCounts3;
    case 4:
        return kCircularTriadCounts4;
    case 5:
        return kCircularTriadCounts5;
    case 6:
        return kCircularTriadCounts6;
    case 7:
        return kCircularTriadCounts7;
    case 8:
        return kCircularTriadCounts8;
    case 9:
        return kCircularTriadCounts9;
    case 10:
        return kCircularTriadCounts10;
    case 11:
        return kCircularTriadCounts11;
    case 12:
        return kCircularTriadCounts12;
    case 13:
        return kCircularTriadCounts13;
    case 14:
        return kCircularTriadCounts14;
    case 15:
        return kCircularTriadCounts15;
    default:
        return {};
    }
}

double CircularTriadLowerTail(int32_t n, int32_t c) {
    const std::span<const WideCount> counts = CircularTriadNullCounts(n);
    // The sum stays exact in 128 bits: it is at most the 2^(n(n-1)/2) <= 2^105 tournaments.
    Wide atMost = 0;
    // A c past the table's end takes in every count, a negative one none; without a table the sum
    // stays 0.
    for (int32_t k = 0; k <= c && k < static_cast<int32_t>(counts.size()); ++k) {
        atMost += (static_cast<Wide>(counts[k].high) << 64) | counts[k].low;
    }
    const int32_t pairs = n * (n - 1) / 2;
    // Each half is scaled by 2^-pairs on its own, as ldexp takes a double. For n = 3 and c = 0, 6
    // of the 8 tournaments count: 6 * 2^-3 = 0.75.
    const double high = std::ldexp(static_cast<double>(static_cast<uint64_t>(atMost >> 64)), 64 - pairs);
    const double low = std::ldexp(static_cast<double>(static_cast<uint64_t>(atMost)), -pairs);
    return std::min(1.0, high + low);
}

int32_t MaxCircularTriads(int32_t n) {
    if (n < 3) {
        return 0;
    }
    // Both divisions are exact: n = 5 gives 120 / 24 = 5, n = 4 gives 48 / 24 = 2.
    return n % 2 == 1 ? (n * n * n - n) / 24 : (n * n * n - 4 * n) / 24;
}

ExpertConsistency ComputeExpertConsistency(std::span<const int32_t> points) {
    const auto n = static_cast<int32_t>(points.size());
    ExpertConsistency result;
    // c = n(n-1)(2n-1)/12 - (1/2) sum s^2, kept in integers: twice c is an integer and even.
    int64_t sumOfSquares = 0;
    for (const int32_t s : points) {
        sumOfSquares += static_cast<int64_t>(s) * s;
    }
    // Points 1, 1, 1 give 5 - 3 = 2, one circular triad; points 2, 1, 0 give 5 - 5 = 0.
    const int64_t twiceC = static_cast<int64_t>(n) * (n - 1) * (2 * n - 1) / 6 - sumOfSquares;
    result.circularTriads = twiceC > 0 ? static_cast<int32_t>(twiceC / 2) : 0;
    result.maximum = MaxCircularTriads(n);
    // Leaves before zeta would divide by a maximum of 0.
    if (n < 3) {
        return result;
    }
    const int32_t c = result.circularTriads;
    result.zeta = 1.0 - static_cast<double>(c) / result.maximum;
    // The limit must not exceed 15, the largest n with a table.
    if (n <= kExactTriadMaxObjects) {
        result.pValue = CircularTriadLowerTail(n, c);
        result.method = PValueMethod::Exact;
    } else {
        // Kendall and Babington Smith's approximation: few circular triads give a large chi-square. The
        // bracket's -1/2 is the continuity correction of P(C <= c).
        const double nd = n;
        const double df = nd * (nd - 1) * (nd - 2) / ((nd - 4) * (nd - 4));
        const double triples = nd * (nd - 1) * (nd - 2) / 6;
        // For n = 20 and c = 200: df = 6840 / 256 = 26.72, and 0.5 * (285 - 200 - 0.5) + 26.72 =
        // 68.97.
        const double chiSquare = 8 / (nd - 4) * (triples / 4 - c - 0.5) + df;
        result.pValue = ChiSquareUpperTail(chiSquare, df);
        result.method = PValueMethod::ChiSquare;
    }
    return result;
}

} // namespace zevo
