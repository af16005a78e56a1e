#include "measures/Guilford.h"

#include <algorithm>
#include <array>
#include <string>

namespace zevo {
namespace {

// One ranking line without its rank: what the collation compares.
void AppendRankingText(std::string& line, long double score, std::string_view name,
                       const ReportFormatter& format) {
    format.Append(line, "%5.1f %s  %s", {score, "%", name});
}

} // namespace

GuilfordResult ComputeGuilfordRanking(const AnalysisState& state, const ReportFormatter& format,
                                      const LocaleServices& locale) {
    const int32_t m = state.m;
    const int32_t n = state.n;

    // The ranking lines, and their order by the locale's collation.
    std::array<long double, MaxObjects> scores{};
    std::array<std::string, MaxObjects> lines;
    std::array<int32_t, MaxObjects> order{};
    for (int32_t i = 0; i < n; ++i) {
        scores[i] = (state.ObjectTotals[i] + m / 2.0L) * 100 / (m * n);
        AppendRankingText(lines[i], scores[i], state.ObjectNames[i], format);
        // Binary insertion after every line that does not sort above this one: a stable sort, so that
        // lines comparing equal keep object order; it needs few of the collator's comparisons.
        const auto sorted = order.begin() + i;
        const auto at = std::upper_bound(order.begin(), sorted, i, [&](int32_t a, int32_t b) {
            return locale.Compare(lines[a], lines[b]) < 0;
        });
        std::move_backward(at, sorted, sorted + 1);
        *at = i;
    }

    // The last sorted line is ranked first.
    GuilfordResult result;
    result.ranking.reserve(static_cast<std::size_t>(n));
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t object = order[n - k];
        result.ranking.push_back({object, scores[object]});
    }
    return result;
}

void AppendGuilfordRanking(const GuilfordResult& guilford, std::span<const std::string> objectNames,
                           const ReportFormatter& format, ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Ранжирование объектов по формуле Дж.Гилфорда");
    std::string line;
    int32_t rank = 0;
    for (const GuilfordEntry& entry : guilford.ranking) {
        format.Append(line, "%2d  ", {++rank});
        AppendRankingText(line, entry.score, objectNames[static_cast<std::size_t>(entry.object)], format);
        report.Append(std::move(line));
    }
}

} // namespace zevo
