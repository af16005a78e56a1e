#include "measures/Concordance.h"

#include <cmath>

namespace zevo {

ConcordanceResult ComputeConcordance(const AnalysisState& state) {
    const int32_t m = state.m;
    const int32_t n = state.n;
    // A count c of experts contributes -p ln p with p = c / m; there are only m such terms, so each is
    // computed once. The sum still runs over the objects and point values in order.
    long double terms[MaxExperts + 1] = {};
    for (int32_t c = 1; c <= m; ++c) {
        const long double p = static_cast<long double>(c) / m;
        terms[c] = p * std::log(p);
    }
    long double h = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t r = 0; r < n; ++r) {
            const int32_t c = state.ScoreDistribution[r][i];
            if (c > 0) {
                h -= terms[c];
            }
        }
    }
    const long double hMax = n * std::log(static_cast<long double>(n));
    return ConcordanceResult{1 - h / hMax};
}

void AppendConcordanceSection(const ConcordanceResult& concordance, const ReportFormatter& format,
                              ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Коэффициент согласия мнений экспертов");
    report.Append(format("Энтропийный коэффициент конкордации Wэ = %5.3f [min=0 max=1].", {concordance.W}));
}

} // namespace zevo
