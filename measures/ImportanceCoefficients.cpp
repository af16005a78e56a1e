#include "measures/Functions.h"

#include <cstdint>
#include <string>

namespace zevo {

void WriteImportanceCoefficients(const AnalysisState& state, const ReportFormatter& format,
                                 ReportLines& report) {
    const int32_t n = state.n;

    // The share matrix is P = C / m with C the pair counts, so P^k applied to the ones is C^k applied to
    // them divided by m^k, and the coefficients S / sum(S) are those of C^k: whole numbers, exact in 64
    // bits (at most 15 * 210^4), up to the one final division. powers[k - 1] = C^k applied to the ones.
    int64_t powers[4][MaxObjects] = {};
    int64_t totals[4] = {};
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t a = 0; a < n; ++a) {
            int64_t sum = 0;
            for (int32_t b = 0; b < n; ++b) {
                sum += int64_t{state.PairCountMatrix[a][b]} * (k == 0 ? 1 : powers[k - 1][b]);
            }
            powers[k][a] = sum;
            totals[k] += sum;
        }
    }
    // With no chain of four preferences (one consistent order of at most four objects) the highest power
    // with a non-zero total stands in; its coefficients give the top object of that order 1. The first
    // power's total is the number of judgements, never zero.
    int32_t k = 3;
    while (k > 0 && totals[k] == 0) {
        --k;
    }

    report.AppendEmpty();
    report.Append("*******Коэффициенты относительной важности объектов [Сумма = 1.00]");
    std::string line;
    line.reserve(static_cast<std::size_t>(10 * n + 8));
    format.Append(line, "%7s", {"Xcp."});
    for (int32_t a = 0; a < n; ++a) {
        format.Append(line, "%10s", {state.ShortObjectNames[a]});
    }
    report.Append(std::move(line));

    line.clear();
    // The coefficients add up to 1, so their mean is 1/n.
    format.Append(line, "%7.2f", {1.0L / n});
    for (int32_t a = 0; a < n; ++a) {
        format.Append(line, "%10.2f", {static_cast<long double>(powers[k][a]) / totals[k]});
    }
    report.Append(std::move(line));
}

} // namespace zevo
