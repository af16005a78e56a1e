/*
 * Flattens a group's preference matrices into one list of judgements, ordered by expert and then
 * by pair with the lower index first, and sums such a list into points per expert and object. Each
 * judgement shares out exactly one point.
 */
#include "statistics/ScoredJudgements.h"

namespace zevo {

std::vector<ScoredJudgement> JudgementsOfGroup(const AnalysisState& state) {
    std::vector<ScoredJudgement> judgements;
    if (state.m < 1 || state.m > MaxExperts || state.n < 2 || state.n > MaxObjects) {
        return judgements;
    }
    // The product is even before halving, as n(n - 1) is: 3 experts and 4 objects give 36 / 2 =
    // 18.
    judgements.reserve(static_cast<std::size_t>(state.m * state.n * (state.n - 1) / 2));
    for (int32_t e = 0; e < state.m; ++e) {
        for (int32_t i = 0; i < state.n - 1; ++i) {
            for (int32_t j = i + 1; j < state.n; ++j) {
                judgements.push_back(ScoredJudgement{e, i, j, state.PreferenceMatrix[e][i][j] > 0 ? 1.0 : 0.0});
            }
        }
    }
    return judgements;
}

std::vector<std::vector<double>> PointsOfExperts(std::span<const ScoredJudgement> judgements, int32_t m,
                                                 int32_t n) {
    std::vector<std::vector<double>> points(static_cast<std::size_t>(m),
                                            std::vector<double>(static_cast<std::size_t>(n), 0.0));
    // Indices go unchecked here, so every expert must be below m and every object below n.
    for (const ScoredJudgement& j : judgements) {
        points[j.expert][j.first] += j.outcome;
        points[j.expert][j.second] += 1 - j.outcome;
    }
    return points;
}

} // namespace zevo
