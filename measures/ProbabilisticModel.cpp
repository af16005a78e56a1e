#include "measures/Functions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "measures/ObjectColumns.h"

namespace zevo {
namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;

// The normal deviate of the lower-tail probability 0.5 + a. Only a and a^2 enter the rational function,
// so the deviate of -a is exactly the negative of that of a: complementary shares cancel exactly.
long double DeviateOfCentered(long double a) {
    if (std::fabs(a) <= 0.4993L) {
        const long double b = a * a;
        const long double numerator =
            a * (((-25.4410605L * b + 41.3911977L) * b - 18.615006L) * b + 2.5066282L);
        const long double denominator =
            ((((3.1308291L * b - 21.062241L) * b + 23.0833674L) * b - 8.4735109L) * b + 1);
        return numerator / denominator;
    }
    return a > 0 ? 3.2L : -3.2L;
}

// The rows of the section: the label and the n values in their columns.
void AppendValueRow(std::string_view label, const long double* values, int32_t n,
                    const ReportFormatter& format, ReportLines& report) {
    std::string line(label);
    line.reserve(static_cast<std::size_t>(10 * n + 16));
    for (int32_t r = 0; r < n; ++r) {
        format.Append(line, "%10.2f", {values[r]});
    }
    report.Append(std::move(line));
}

// Shifts `values` so that the smallest is 0 and normalises the shifted values to add up to 1; when they
// are all equal (their sum is 0), each share is 1/n.
void ShiftAndNormalise(const long double* values, int32_t n, long double* shifted, long double* normalised) {
    const long double lowest = *std::min_element(values, values + n);
    long double sum = 0;
    for (int32_t r = 0; r < n; ++r) {
        shifted[r] = values[r] - lowest;
        sum += shifted[r];
    }
    for (int32_t r = 0; r < n; ++r) {
        normalised[r] = sum == 0 ? 1.0L / n : shifted[r] / sum;
    }
}

} // namespace

long double InverseNormal(long double p) {
    return DeviateOfCentered(p - 0.5L);
}

long double NormalHalfIntegral(long double x) {
    // Both continued fractions are evaluated 28 levels deep from the bottom up.
    const long double t = std::fabs(x);
    const long double x2 = x * x;
    const bool small = t < 2;
    long double e = 0;
    for (int k = 28; k >= 2; k -= 2) {
        if (small) {
            // Levels of even k subtract the level below, levels of odd k add it.
            e = k * x2 / ((2 * k + 1) - e);
            e = (k - 1) * x2 / ((2 * k - 1) + e);
        } else {
            e = k / (t + e);
            e = (k - 1) / (t + e);
        }
    }
    const long double phi = std::exp(-x * x / 2) / std::sqrt(kTwoPi);
    // The upper tail Q beyond |x|.
    long double q = small ? 0.5L - t * phi / (1 - e) : phi / (t + e);
    if (x < 0) {
        q = 1 - q;
    }
    return 0.5L - q;
}

ProbabilisticResult ComputeProbabilisticImportance(const AnalysisState& state) {
    const int32_t m = state.m;
    const int32_t n = state.n;

    // The deviate of every share c / m, from the integer count: a = (2c - m) / (2m) is exact in sign and
    // exactly opposite for the complementary count m - c.
    long double deviate[MaxExperts + 1];
    for (int32_t c = 0; c <= m; ++c) {
        deviate[c] = DeviateOfCentered(static_cast<long double>(2 * c - m) / (2 * m));
    }

    // The mean deviate of every object. Its deviates are added by share, each share against its
    // complement, so that deviates which cancel give exactly 0: a mean of 0 takes the other branch of
    // the normal scale below, and a residue of either sign would move the object's value by a half.
    long double mean[MaxObjects];
    for (int32_t r = 0; r < n; ++r) {
        int32_t byCount[MaxExperts + 1] = {};
        for (int32_t c = 0; c < n; ++c) {
            if (c != r) {
                ++byCount[state.PairCountMatrix[r][c]];
            }
        }
        long double sum = 0;
        for (int32_t c = m; 2 * c > m; --c) {
            sum += (byCount[c] - byCount[m - c]) * deviate[c];
        }
        mean[r] = sum / (n - 1);
    }

    long double real[MaxObjects];
    for (int32_t r = 0; r < n; ++r) {
        const long double half = NormalHalfIntegral(mean[r]);
        real[r] = mean[r] > 0 ? half + 0.5L : half;
    }

    ProbabilisticResult result;
    const auto objects = static_cast<std::size_t>(n);
    result.means.resize(objects);
    result.relativeMeans.resize(objects);
    result.real.resize(objects);
    result.relativeWeights.resize(objects);
    ShiftAndNormalise(mean, n, result.means.data(), result.relativeMeans.data());
    ShiftAndNormalise(real, n, result.real.data(), result.relativeWeights.data());
    return result;
}

void WriteProbabilisticImportance(const ProbabilisticResult& model, std::span<const std::string> shortNames,
                                  const ReportFormatter& format, ReportLines& report) {
    const auto n = static_cast<int32_t>(shortNames.size());
    report.AppendEmpty();
    report.Append("*******Расчет показателей относительной важности объектов по веpоятностной модели");
    std::string line;
    AppendObjectLabels(line, shortNames, 17, format);
    report.Append(std::move(line));
    AppendValueRow("Сpедние", model.means.data(), n, format, report);
    AppendValueRow("Отн.срд", model.relativeMeans.data(), n, format, report);
    AppendValueRow("Реальн.", model.real.data(), n, format, report);
    AppendValueRow("Отн.вес", model.relativeWeights.data(), n, format, report);
}

} // namespace zevo
