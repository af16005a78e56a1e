#include "measures/ProbabilityMatrix.h"

#include <string>

namespace zevo {

void WriteProbabilityMatrix(const AnalysisState& state, const ReportFormatter& format, ReportLines& report) {
    const int32_t m = state.m;
    const int32_t n = state.n;
    report.AppendEmpty();
    report.Append("*******Вероятностная модель экспертных оценок");

    std::string line;
    format.Append(line, "%20d", {1});
    for (int32_t c = 2; c <= n; ++c) {
        format.Append(line, "%10d", {c});
    }
    report.Append(std::move(line));

    line.clear();
    format.Append(line, "%20s", {state.ShortObjectNames[0]});
    for (int32_t c = 1; c < n; ++c) {
        format.Append(line, "%10s", {state.ShortObjectNames[c]});
    }
    report.Append(std::move(line));

    // The cell in row r and column c is the share of experts who preferred the column's object to the
    // row's. A share is one of the m + 1 values count / m, so each is formatted once.
    std::string shares[MaxExperts + 1];
    for (int32_t count = 0; count <= m; ++count) {
        format.Append(shares[count], "%10.2f", {static_cast<long double>(count) / m});
    }
    std::string diagonal;
    format.Append(diagonal, "%10s", {"xxxx"});
    for (int32_t r = 0; r < n; ++r) {
        line.clear();
        line.reserve(static_cast<std::size_t>(10 * (n + 1)));
        format.Append(line, "%10s", {state.ShortObjectNames[r]});
        for (int32_t c = 0; c < n; ++c) {
            line += c == r ? diagonal : shares[state.PairCountMatrix[c][r]];
        }
        report.Append(std::move(line));
    }
}

} // namespace zevo
