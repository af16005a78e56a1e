/*
 * Copies the pair counts into a share matrix and prints it transposed as a text table. Counts stay
 * integers until a cell's text is made, so each must lie in 0 to m to index the prepared cells.
 */
#include "measures/ProbabilityMatrix.h"

#include <string>

#include "measures/ObjectColumns.h"

namespace zevo {

ShareMatrix ComputeShareMatrix(const AnalysisState& state) {
    ShareMatrix shares;
    shares.experts = state.m;
    const auto n = static_cast<std::size_t>(state.n);
    shares.counts.assign(n, std::vector<int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            shares.counts[i][j] = i == j ? 0 : state.PairCountMatrix[i][j];
        }
    }
    return shares;
}

void WriteProbabilityMatrix(const ShareMatrix& shares, std::span<const std::string> shortNames,
                            const ReportFormatter& format, ReportLines& report) {
    const int32_t m = shares.experts;
    const auto n = static_cast<int32_t>(shortNames.size());
    report.AppendEmpty();
    report.Append("*******Вероятностная модель экспертных оценок");

    std::string line;
    // Width 20 spans the 10-character row label plus the first 10-character cell.
    AppendColumnNumbers(line, n, 20, format);
    report.Append(std::move(line));
    AppendObjectLabels(line, shortNames, 20, format);
    report.Append(std::move(line));

    // A share is one of the m + 1 values count / m, so each is formatted once.
    std::string cells[MaxExperts + 1];
    // Needs m <= MaxExperts to stay inside the array; with m = 4, count 3 becomes "0.75" padded to
    // 10.
    for (int32_t count = 0; count <= m; ++count) {
        format.Append(cells[count], "%10.2f", {static_cast<long double>(count) / m});
    }
    std::string diagonal;
    format.Append(diagonal, "%10s", {"xxxx"});
    for (int32_t r = 0; r < n; ++r) {
        line.reserve(static_cast<std::size_t>(10 * (n + 1)));
        format.Append(line, "%10s", {shortNames[r]});
        for (int32_t c = 0; c < n; ++c) {
            // Indices are swapped on purpose: counts[2][0] = 3 of 4 experts prints 0.75 in row 0,
            // column 2.
            line += c == r ? diagonal : cells[shares.counts[c][r]];
        }
        report.Append(std::move(line));
    }
}

} // namespace zevo
