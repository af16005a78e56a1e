#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo {

enum class ChartKind { Ranking, Importance, Scale, Shares, Experts, Agreement };

inline constexpr std::array<ChartKind, 6> AllChartKinds{ChartKind::Ranking, ChartKind::Importance,
                                                        ChartKind::Scale,   ChartKind::Shares,
                                                        ChartKind::Experts, ChartKind::Agreement};

// The kind's name on the command line: "ranking", "importance", ...
std::string_view ChartKindName(ChartKind kind);
std::optional<ChartKind> ChartKindFromName(std::string_view name);
// The kind's caption in menus and window titles, in Russian.
std::string_view ChartKindCaption(ChartKind kind);

// An interval scale fitted by the significance statistics, with 95% intervals.
struct ScaleStatistics {
    std::string model;          // e.g. "Терстоуна–Мостеллера", shown in the axis label
    std::vector<double> values; // per object
    std::vector<double> lower, upper; // 95% interval per object
    std::string origin;               // the object the scale counts from (its value 0), when there is one
    // Per object, the places it can take when every real difference is counted ("1–3"); empty without.
    std::vector<std::string> places;
};

// The coefficient of consistence of each expert with its p-value.
struct ExpertStatistics {
    std::vector<double> zeta;
    std::vector<double> pValues;
};

// What the charts show, as plain numbers: the figures of one analysis run. Per-object vectors hold n
// values in object order, per-expert vectors m values in expert order.
struct ChartData {
    std::string groupCode;
    std::string decimalSeparator = ".";
    std::vector<std::string> objects;         // full names
    std::vector<std::string> experts;         // full names
    std::vector<std::vector<int32_t>> points; // [expert][object]
    std::vector<std::vector<bool>> outliers;  // [expert][object]
    std::vector<double> means;                // the objects' mean points
    std::vector<double> ranks;                // the score table's rank by total points, ties averaged
    std::vector<int32_t> guilfordOrder;       // objects in the ranking's printed order, rank 1 first
    std::vector<double> guilfordScores;       // their scores in percent, in the same order
    std::vector<std::vector<double>> shares;  // [i][j]: share of experts who preferred i to j
    std::vector<double> scaleMeans;           // the normal-scale means shifted to 0 ("Сpедние")
    std::vector<double> relativeWeights;      // the probabilistic model's relative weights ("Отн.вес")
    std::vector<double> importance;           // relative importance coefficients
    int32_t importancePower = 4;              // the power of the share matrix they come from
    std::vector<double> competences;          // per expert
    std::optional<ScaleStatistics> scale;
    std::optional<ExpertStatistics> expertStatistics;
};

} // namespace zevo
