#include "statistics/Statistics.h"

#include <span>

#include "statistics/Agreement.h"
#include "statistics/CircularTriads.h"
#include "statistics/ScaleModels.h"

namespace zevo {

StatisticsResults ComputeStatistics(const AnalysisState& state, const ConcordanceResult& concordance,
                                    EntropyBaselineCache* cache) {
    StatisticsResults results;
    if (state.m < 1 || state.m > MaxExperts || state.n < 1 || state.n > MaxObjects) {
        return results;
    }
    results.m = state.m;
    results.n = state.n;
    const auto n = static_cast<std::size_t>(state.n);
    results.consistency.reserve(static_cast<std::size_t>(state.m));
    for (int32_t e = 0; e < state.m; ++e) {
        results.consistency.push_back(ComputeExpertConsistency(std::span(state.ScoreMatrix[e]).first(n)));
    }
    results.agreement = ComputeAgreement(state.PairCountMatrix, state.m, state.n);
    results.rankConcordance = ComputeRankConcordance(state);
    if (state.n >= 2) {
        const double observed = static_cast<double>(concordance.W);
        if (cache != nullptr) {
            results.entropyBaseline = SummariseEntropyBaseline(cache->Samples(state.m, state.n), observed);
        } else {
            results.entropyBaseline =
                SummariseEntropyBaseline(SimulateEntropyConcordance(state.m, state.n), observed);
        }
    }
    results.bradleyTerry = FitScaleModel(state.PairCountMatrix, state.n, ScaleLink::Logit);
    results.thurstoneMosteller = FitScaleModel(state.PairCountMatrix, state.n, ScaleLink::Probit);
    return results;
}

} // namespace zevo
