/*
 * Ties each chart kind to its command-line name, its Russian caption and its layout function. The
 * names also work in reverse, because the lookup by name searches the same switch instead of a
 * second table. BuildChart makes the canvas sides usable first and then passes the data on
 * unchanged to the builder of the chosen kind.
 */
#include "charts/ChartBuilders.h"

#include <algorithm>
#include <cmath>

namespace zevo {

std::string_view ChartKindName(ChartKind kind) {
    switch (kind) {
    case ChartKind::Ranking:
        return "ranking";
    case ChartKind::Importance:
        return "importance";
    case ChartKind::Scale:
        return "scale";
    case ChartKind::Shares:
        return "shares";
    case ChartKind::Experts:
        return "experts";
    case ChartKind::Agreement:
        return "agreement";
    }
    // Reached by a value outside the enumerators, such as one cast from an integer; it counts as a
    // ranking, as in BuildChart.
    return "ranking";
}

// The match is exact and case-sensitive, so "Scale" gives nullopt. A new kind must also be added
// to AllChartKinds, or its name is never found here.
std::optional<ChartKind> ChartKindFromName(std::string_view name) {
    for (const ChartKind kind : AllChartKinds) {
        if (ChartKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view ChartKindCaption(ChartKind kind) {
    switch (kind) {
    case ChartKind::Ranking:
        return "Ранжирование по Гилфорду";
    case ChartKind::Importance:
        return "Относительная важность";
    case ChartKind::Scale:
        return "Шкала объектов";
    case ChartKind::Shares:
        return "Доли предпочтений";
    case ChartKind::Experts:
        return "Компетентность экспертов";
    case ChartKind::Agreement:
        return "Баллы по экспертам";
    }
    return "";
}

ChartScene BuildChart(ChartKind kind, const ChartData& data, double width, double height) {
    // The finite test has to precede the clamp, which would let NaN through. A width of 50 becomes
    // 200 and 20000 becomes 10000, but infinity becomes the default 800.
    const auto side = [](double value, double fallback) {
        return std::isfinite(value) ? std::clamp(value, MinChartSide, MaxChartSide) : fallback;
    };
    width = side(width, DefaultChartWidth);
    height = side(height, DefaultChartHeight);
    switch (kind) {
    case ChartKind::Ranking:
        return BuildRankingChart(data, width, height);
    case ChartKind::Importance:
        return BuildImportanceChart(data, width, height);
    case ChartKind::Scale:
        return BuildScaleChart(data, width, height);
    case ChartKind::Shares:
        return BuildSharesChart(data, width, height);
    case ChartKind::Experts:
        return BuildExpertsChart(data, width, height);
    case ChartKind::Agreement:
        return BuildAgreementChart(data, width, height);
    }
    return BuildRankingChart(data, width, height);
}

} // namespace zevo
