/*
 * Copies the figures of one analysis into the plain vectors of ChartData, converting numbers to
 * double on the way. ChartDataFromResults fills the object and expert names first, because
 * AddStatistics checks its input against their counts and so has to run after them. Shares, scale
 * and expert statistics of the wrong size stay zero or unset, and no error is raised.
 */
#include "charts/ResultsChartData.h"

#include <algorithm>
#include <limits>

namespace zevo {
namespace {

template <typename T> std::vector<double> ToDoubles(const std::vector<T>& values) {
    return std::vector<double>(values.begin(), values.end());
}

// The two-sided 95% point of the normal distribution.
constexpr double kNormal975 = 1.959963984540054;

// Entries are matched to objects and experts by position alone, so a block is taken only when its
// length equals their count.
void AddStatistics(const StatisticsResults& statistics, ChartData& data) {
    const std::size_t n = data.objects.size();
    // The probit fit is the scale of the probabilistic model; the logit one stands in where it broke down.
    const bool probit = statistics.thurstoneMosteller.has_value();
    // The model is chosen before the sizes are checked: a probit fit of the wrong length leaves
    // the scale unset and does not bring in the logit one.
    const std::optional<ScaleModelFit>& fit =
        probit ? statistics.thurstoneMosteller : statistics.bradleyTerry;
    if (fit && fit->abilities.size() == n && fit->standardErrors.size() == n) {
        ScaleStatistics scale;
        scale.model = probit ? "Терстоуна–Мостеллера" : "Брэдли–Терри";
        for (std::size_t k = 0; k < n; ++k) {
            const double value = fit->abilities[k];
            // An ability of 0.50 with a standard error of 0.10 gives a half-width of 0.196, so the
            // interval runs from 0.304 to 0.696.
            const double half = kNormal975 * fit->standardErrors[k];
            scale.values.push_back(value);
            scale.lower.push_back(value - half);
            scale.upper.push_back(value + half);
        }
        if (n > 0) {
            scale.origin = data.objects.front(); // the fits' reference
        }
        if (statistics.differences && statistics.differences->rankIntervals.size() == n) {
            for (const auto& [best, worst] : statistics.differences->rankIntervals) {
                // An interval from 2 to 4 becomes "2–4", one from 3 to 3 just "3".
                scale.places.push_back(best == worst ? std::to_string(best)
                                                     : std::to_string(best) + "–" + std::to_string(worst));
            }
        }
        data.scale = std::move(scale);
    }
    const bool anyZeta = std::ranges::any_of(
        statistics.consistency, [](const ExpertConsistency& expert) { return expert.zeta.has_value(); });
    if (anyZeta && statistics.consistency.size() == data.experts.size()) {
        ExpertStatistics experts;
        for (const ExpertConsistency& expert : statistics.consistency) {
            // NaN holds the place of a missing figure, so that index k still means expert k.
            experts.zeta.push_back(expert.zeta.value_or(std::numeric_limits<double>::quiet_NaN()));
            experts.pValues.push_back(expert.pValue.value_or(std::numeric_limits<double>::quiet_NaN()));
        }
        data.expertStatistics = std::move(experts);
    }
}

} // namespace

ChartData ChartDataFromResults(const AnalysisResults& results, std::string decimalSeparator) {
    ChartData data;
    data.groupCode = results.group.code;
    data.decimalSeparator = std::move(decimalSeparator);
    data.objects = results.group.objectNames;
    for (const ExpertRow& expert : results.group.experts) {
        data.experts.push_back(expert.name);
    }
    data.points = results.scores.points;
    data.outliers = results.scores.outliers;
    data.means = ToDoubles(results.scores.means);
    data.ranks = ToDoubles(results.scores.ranks);
    for (const GuilfordEntry& entry : results.guilford.ranking) {
        data.guilfordOrder.push_back(entry.object);
        data.guilfordScores.push_back(static_cast<double>(entry.score));
    }
    const auto n = static_cast<int32_t>(data.objects.size());
    const bool sharesComplete =
        results.shares.experts > 0 && results.shares.counts.size() == static_cast<std::size_t>(n);
    // The matrix is n by n from the start, so it keeps its full shape, filled with zeros, when the
    // counts are incomplete.
    data.shares.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int32_t i = 0; i < n && sharesComplete; ++i) {
        // A row of counts of the wrong length is passed over before Share is called and keeps its
        // zeros; the other rows are still read.
        for (int32_t j = 0; j < n && results.shares.counts[static_cast<std::size_t>(i)].size() ==
                                         static_cast<std::size_t>(n);
             ++j) {
            data.shares[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                static_cast<double>(results.shares.Share(i, j));
        }
    }
    data.scaleMeans = ToDoubles(results.probabilistic.means);
    data.relativeWeights = ToDoubles(results.probabilistic.relativeWeights);
    data.importance = ToDoubles(results.importance.coefficients);
    data.importancePower = results.importance.power;
    data.competences = ToDoubles(results.competence.competences);
    if (results.statistics) {
        AddStatistics(*results.statistics, data);
    }
    return data;
}

} // namespace zevo
