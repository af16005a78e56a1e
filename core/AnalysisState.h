#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zevo {

inline constexpr int32_t MaxExperts = 15;
inline constexpr int32_t MaxObjects = 15;
inline constexpr int32_t MaxPairs = MaxObjects * (MaxObjects - 1) / 2;
inline constexpr std::size_t ShortNameLength = 9;

using ObjectVector = std::array<long double, MaxObjects>;
using CountMatrix = std::array<std::array<int32_t, MaxObjects>, MaxObjects>;

// The one in-memory state of the loaded group. Arrays are 0-based and sized for the capacities; only the
// first m experts and n objects are meaningful, and cells beyond them may keep values of an earlier,
// larger group.
struct AnalysisState {
    int32_t m = 0; // experts
    int32_t n = 0; // objects
    int32_t L = 0; // required answer length
    std::string groupCode;
    std::array<std::string, MaxObjects> ObjectNames;
    std::array<std::string, MaxObjects> ShortObjectNames;

    // [expert][i][j] = 1 when the expert preferred object i to object j.
    std::array<CountMatrix, MaxExperts> PreferenceMatrix{};
    // [i][j] = number of experts who preferred object i to object j.
    CountMatrix PairCountMatrix{};
    // [expert][object] = points the expert gave the object.
    std::array<std::array<int32_t, MaxObjects>, MaxExperts> ScoreMatrix{};
    // [points][object] = number of experts who gave the object exactly that many points.
    CountMatrix ScoreDistribution{};
    ObjectVector ObjectTotals{};
    ObjectVector ObjectMeans{};
    ObjectVector ObjectSD{};
    // The report's "NЦик.тр" figure per expert, not the classical count of circular triads.
    std::array<int32_t, MaxExperts> CircularTriadCount{};
};

// The first 9 characters of an object name: the row and column label of every table in the report.
std::string ShortName(std::string_view name);

// Sets object `index` (0-based) to `name`, with its short form.
void SetObjectName(AnalysisState& state, int32_t index, std::string name);

} // namespace zevo
