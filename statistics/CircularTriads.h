#pragma once

#include <cstdint>
#include <span>

#include "statistics/StatisticsResults.h"

namespace zevo {

// A count of up to 2^105 tournaments: the high and low 64 bits.
struct WideCount {
    uint64_t high = 0;
    uint64_t low = 0;
};

// How many of the 2^(n(n-1)/2) tournaments on n objects have c = 0, 1, ..., cmax circular triads, for
// 3 <= n <= 15; empty otherwise.
std::span<const WideCount> CircularTriadNullCounts(int32_t n);

// P(C <= c) for the circular triads C of a tournament on 3 <= n <= 15 objects drawn at random.
double CircularTriadLowerTail(int32_t n, int32_t c);

// The most circular triads a tournament on n objects can have: (n^3 - n)/24 for odd n, (n^3 - 4n)/24 for
// even n.
int32_t MaxCircularTriads(int32_t n);

// The consistency of one expert from the points the expert gave the n objects (wins in the pairs).
ExpertConsistency ComputeExpertConsistency(std::span<const int32_t> points);

} // namespace zevo
