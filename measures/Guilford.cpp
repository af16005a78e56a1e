#include "measures/Guilford.h"

#include <algorithm>
#include <array>
#include <string>

namespace zevo {

void AppendGuilfordRanking(const AnalysisState& state, const ReportFormatter& format,
                           const LocaleServices& locale, ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Ранжирование объектов по формуле Дж.Гилфорда");
    const int32_t m = state.m;
    const int32_t n = state.n;

    // The scratch list of this run's ranking lines, and their order by the locale's collation.
    std::array<std::string, MaxObjects> lines;
    std::array<int32_t, MaxObjects> order{};
    for (int32_t i = 0; i < n; ++i) {
        const long double score = (state.ObjectTotals[i] + m / 2.0L) * 100 / (m * n);
        format.Append(lines[i], "%5.1f %s  %s", {score, "%", state.ObjectNames[i]});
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
    for (int32_t k = 1; k <= n; ++k) {
        report.Append(format("%2d  %s", {k, lines[order[n - k]]}));
    }
}

} // namespace zevo
