#include "measures/Functions.h"

#include <cstdint>
#include <string>

#include "measures/ObjectColumns.h"

namespace zevo {

ImportanceResult ComputeImportanceCoefficients(const AnalysisState& state) {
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

    ImportanceResult result;
    result.power = k + 1;
    // The coefficients add up to 1, so their mean is 1/n.
    result.mean = 1.0L / n;
    result.coefficients.resize(static_cast<std::size_t>(n));
    for (int32_t a = 0; a < n; ++a) {
        result.coefficients[a] = static_cast<long double>(powers[k][a]) / totals[k];
    }
    return result;
}

void WriteImportanceCoefficients(const ImportanceResult& importance, std::span<const std::string> shortNames,
                                 const ReportFormatter& format, ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Коэффициенты относительной важности объектов [Сумма = 1.00]");
    std::string line;
    line.reserve(10 * shortNames.size() + 8);
    format.Append(line, "%7s", {"Xcp."});
    AppendObjectLabels(line, shortNames, 10, format);
    report.Append(std::move(line));

    format.Append(line, "%7.2f", {importance.mean});
    for (const long double coefficient : importance.coefficients) {
        format.Append(line, "%10.2f", {coefficient});
    }
    report.Append(std::move(line));
}

} // namespace zevo
