#include "charts/ResultsChartData.h"

namespace zevo {
namespace {

template <typename T> std::vector<double> ToDoubles(const std::vector<T>& values) {
    return std::vector<double>(values.begin(), values.end());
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
    data.shares.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int32_t i = 0; i < n && sharesComplete; ++i) {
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
    return data;
}

} // namespace zevo
