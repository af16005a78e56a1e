/*
 * Computes the significance figures of one decoded group and gathers them in one result.
 * Consistency, agreement, rank concordance and the chance baseline come straight from the group's
 * state and its W. The scale models are fitted to the pair counts, and the Bradley-Terry one must
 * come before expert fit, reliability and differences, which take its abilities.
 */
#include "statistics/Statistics.h"

#include <span>

#include "statistics/Agreement.h"
#include "statistics/CircularTriads.h"
#include "statistics/Differences.h"
#include "statistics/ExpertFit.h"
#include "statistics/ScoredJudgements.h"
#include "statistics/Reliability.h"
#include "statistics/ScaleModels.h"
#include "statistics/Transitivity.h"

namespace zevo {

StatisticsResults ComputeStatistics(const AnalysisState& state, const ConcordanceResult& concordance,
                                    EntropyBaselineCache* cache) {
    StatisticsResults results;
    // A single object passes here, though JudgementsOfGroup then returns an empty list. A rejected
    // group keeps m and n at 0.
    if (state.m < 1 || state.m > MaxExperts || state.n < 1 || state.n > MaxObjects) {
        return results;
    }
    results.m = state.m;
    results.n = state.n;
    const auto n = static_cast<std::size_t>(state.n);
    results.consistency.reserve(static_cast<std::size_t>(state.m));
    for (int32_t e = 0; e < state.m; ++e) {
        // The span's length is how the callee learns the number of objects, so the row is cut to
        // n.
        results.consistency.push_back(ComputeExpertConsistency(std::span(state.ScoreMatrix[e]).first(n)));
        results.consistency.back().reportCount = state.CircularTriadCount[e];
    }
    results.agreement = ComputeAgreement(state.PairCountMatrix, state.m, state.n);
    results.rankConcordance = ComputeRankConcordance(state);
    // One expert's ranking always agrees with itself: the chance baseline has nothing to test.
    if (state.n >= 2 && state.m >= 2) {
        const double observed = static_cast<double>(concordance.W);
        // Samples depend on m and n alone and W is compared afterwards, so groups of one size can
        // share them.
        if (cache != nullptr) {
            results.entropyBaseline = SummariseEntropyBaseline(cache->Samples(state.m, state.n), observed);
        } else {
            results.entropyBaseline =
                SummariseEntropyBaseline(SimulateEntropyConcordance(state.m, state.n), observed);
        }
    }
    results.bradleyTerry = FitScaleModel(state.PairCountMatrix, state.n, ScaleLink::Logit);
    results.thurstoneMosteller = FitScaleModel(state.PairCountMatrix, state.n, ScaleLink::Probit);
    const std::vector<ScoredJudgement> judgements = JudgementsOfGroup(state);
    // Without this fit the three figures stay absent, even if the Thurstone-Mosteller fit
    // succeeded.
    if (results.bradleyTerry) {
        const ScaleModelFit& bt = *results.bradleyTerry;
        results.expertFit = ComputeExpertFit(judgements, state.m, bt.abilities);
        results.reliability = ComputeReliability(judgements, state.m, bt.abilities, bt.covariance);
        results.differences = ComputeDifferences(bt.abilities, bt.covariance);
    }
    results.transitivity = ComputeTransitivity(judgements, state.n);
    // Every expert gets an absent entry, so the vector can be indexed by expert.
    results.positionBias.assign(static_cast<std::size_t>(state.m), std::nullopt);
    return results;
}

} // namespace zevo
