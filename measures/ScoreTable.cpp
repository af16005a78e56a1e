#include "measures/Functions.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "measures/ObjectColumns.h"

namespace zevo {
namespace {

// The outlier factor as a whole number of millionths: the factor is a decimal (the window steps it by
// 0.01), and comparing with that decimal exactly keeps a score that lies exactly X standard deviations
// from the mean unmarked, as the strict rule says, whatever binary residue X and SD carry.
constexpr long double kFactorScale = 1e6L;

// The outlier rule in whole numbers. With T the object's total, Q = sum over the experts of
// (m * p - T)^2 and x = X * 1e6, |p - T/m| > X * SD is 1e12 * m * (m * p - T)^2 > x^2 * Q. For factors up
// to 3 both sides stay below 2^64, which an extended real holds exactly.
class OutlierRule {
public:
    OutlierRule(int64_t m, int64_t total, int64_t q, long double factorMillionths)
        : m_(m), total_(total), scale_(1e12L * static_cast<long double>(m)),
          limit_(factorMillionths * factorMillionths * static_cast<long double>(q)) {}

    bool Marks(int64_t points) const {
        const int64_t deviation = m_ * points - total_;
        return scale_ * static_cast<long double>(deviation * deviation) > limit_;
    }

private:
    int64_t m_;
    int64_t total_;
    long double scale_;
    long double limit_;
};

} // namespace

ScoreTableResult ComputeScoreTable(const AnalysisState& state, double outlierFactor) {
    const int32_t m = state.m;
    const int32_t n = state.n;
    const auto objects = static_cast<std::size_t>(n);
    const long double factor = std::round(static_cast<long double>(outlierFactor) * kFactorScale);

    ScoreTableResult r;
    r.points.assign(static_cast<std::size_t>(m), std::vector<int32_t>(objects));
    r.outliers.assign(static_cast<std::size_t>(m), std::vector<bool>(objects));
    r.totals.resize(objects);
    r.means.resize(objects);
    r.sd.resize(objects);
    r.variationPercent.resize(objects);
    r.circularTriads.assign(state.CircularTriadCount.begin(), state.CircularTriadCount.begin() + m);

    int64_t totalOfTotals = 0;
    long double sumOfSD = 0;
    long double sumOfV = 0;
    for (int32_t a = 0; a < n; ++a) {
        int64_t total = 0;
        for (int32_t k = 0; k < m; ++k) {
            total += state.ScoreMatrix[k][a];
        }
        int64_t q = 0;
        for (int32_t k = 0; k < m; ++k) {
            const int64_t d = int64_t{m} * state.ScoreMatrix[k][a] - total;
            q += d * d;
        }
        const OutlierRule outliers(m, total, q, factor);
        for (int32_t k = 0; k < m; ++k) {
            const int32_t points = state.ScoreMatrix[k][a];
            r.points[k][a] = points;
            r.outliers[k][a] = outliers.Marks(points);
        }
        const long double mean = state.ObjectMeans[a];
        const long double sd = state.ObjectSD[a];
        const double variation = total > 0 ? static_cast<double>(100 * sd / mean) : 0.0;
        r.totals[a] = total;
        r.means[a] = mean;
        r.sd[a] = sd;
        r.variationPercent[a] = variation;
        totalOfTotals += total;
        sumOfSD += sd;
        sumOfV += variation;
    }
    // The totals are whole numbers, so their column means are taken from the integer sum at once.
    r.columnMeans.total = static_cast<long double>(totalOfTotals) / n;
    r.columnMeans.mean = static_cast<long double>(totalOfTotals) / (int64_t{m} * n);
    r.columnMeans.variationPercent = sumOfV / n;
    r.columnMeans.sd = sumOfSD / n;

    // Ranks by total points with ties averaged: an object with `below` objects of smaller total and
    // `equal` objects of the same total (itself included) holds the ascending positions below + 1 to
    // below + equal, whose mean is below + (equal + 1) / 2. The shown rank counts from the top, and
    // twice every rank is a whole number, so the halves of ties are exact.
    r.ranks.resize(objects);
    for (int32_t a = 0; a < n; ++a) {
        int32_t below = 0;
        int32_t equal = 0;
        for (int32_t b = 0; b < n; ++b) {
            below += r.totals[b] < r.totals[a] ? 1 : 0;
            equal += r.totals[b] == r.totals[a] ? 1 : 0;
        }
        const int32_t twiceAscending = 2 * below + equal + 1;
        r.ranks[a] = static_cast<long double>(2 * (n + 1) - twiceAscending) / 2;
    }
    r.columnMeans.rank = static_cast<long double>(n + 1) / 2;

    // P = (n/2 + total) * 100 / n^2 = 50 * (n + 2 * total) / n^2: one division of whole numbers each,
    // so that the halves of the rounding rule are met exactly.
    const int64_t nn = int64_t{n} * n;
    const int64_t sumOfDoubled = nn + 2 * totalOfTotals; // the sum over the objects of n + 2 * total
    r.percent.resize(objects);
    r.percentShare.resize(objects);
    for (int32_t a = 0; a < n; ++a) {
        r.percent[a] = static_cast<long double>(50 * (n + 2 * r.totals[a])) / nn;
        r.percentShare[a] = static_cast<long double>(n + 2 * r.totals[a]) / sumOfDoubled;
    }
    r.columnMeans.percent = static_cast<long double>(50 * sumOfDoubled) / (nn * n);
    return r;
}

void WriteScoreTable(const ScoreTableResult& table, std::span<const std::string> shortNames,
                     const ReportFormatter& format, ReportLines& report) {
    const auto m = static_cast<int32_t>(table.points.size());
    const auto n = static_cast<int32_t>(table.totals.size());
    const std::size_t width = static_cast<std::size_t>(4 * m + 28);

    std::string line;
    line.reserve(width + 8);
    format.Append(line, "%13d", {1});
    for (int32_t k = 2; k <= m; ++k) {
        format.Append(line, "%4d", {k});
    }
    line += "  Sum   M   V%  SD";
    report.Append(std::move(line));
    const std::string rule(width, '-');
    report.Append(rule);

    for (int32_t a = 0; a < n; ++a) {
        line.reserve(width);
        format.Append(line, "%10s", {shortNames[a]});
        for (int32_t k = 0; k < m; ++k) {
            format.Append(line, "%3d%1s", {table.points[k][a], table.outliers[k][a] ? "v" : " "});
        }
        format.Append(line, "%4.0f%5.1f%4.0f%5.2f",
                      {static_cast<long double>(table.totals[a]), table.means[a], table.variationPercent[a],
                       table.sd[a]});
        report.Append(std::move(line));
    }
    report.Append(rule);

    const ScoreTableResult::ColumnMeans& means = table.columnMeans;
    line.reserve(width);
    format.Append(line, "%10s", {"NЦик.тр"});
    for (int32_t k = 0; k < m; ++k) {
        format.Append(line, k == 0 ? "%3d" : "%4d", {table.circularTriads[k]});
    }
    format.Append(line, "%5.0f%5.1f%4.0f%5.2f", {means.total, means.mean, means.variationPercent, means.sd});
    report.Append(std::move(line));

    report.AppendEmpty();
    AppendColumnNumbers(line, n, 14, format);
    report.Append(std::move(line));

    AppendObjectLabels(line, shortNames, 14, format);
    line += " Х.ср";
    report.Append(std::move(line));

    line += "Ранг";
    for (int32_t a = 0; a < n; ++a) {
        format.Append(line, "%10.1f", {table.ranks[a]});
    }
    format.Append(line, "%5.1f", {means.rank});
    report.Append(std::move(line));

    line += "   %";
    for (int32_t a = 0; a < n; ++a) {
        format.Append(line, "%10.0f", {table.percent[a]});
    }
    format.Append(line, "%5.0f", {means.percent});
    report.Append(std::move(line));

    line += "От.%";
    for (int32_t a = 0; a < n; ++a) {
        format.Append(line, "%10.2f", {table.percentShare[a]});
    }
    report.Append(std::move(line));
}

} // namespace zevo
