/*
 * Carries one group from checked input to finished results in a fixed order: test the sizes and
 * answer lengths, rebuild the state's arrays from the answer strings, then derive each measure
 * from those arrays into one results object. The checks stand before the first write to the state,
 * which is why a refused group leaves it as it was. RunAnalysis adds the report and touches its
 * lines only once the computation has succeeded.
 */
#include "analysis/AnalysisRun.h"

#include <string>

#include "analysis/QuestionOrderBias.h"
#include "analysis/ReportFrame.h"
#include "core/GroupComputations.h"
#include "core/Messages.h"
#include "core/ReportFormat.h"
#include "core/Text.h"
#include "measures/Competence.h"
#include "measures/Concordance.h"
#include "measures/Functions.h"
#include "measures/Guilford.h"
#include "measures/ProbabilityMatrix.h"
#include "statistics/Statistics.h"

namespace zevo {
namespace {

// Expects m, n and L to be set in the state already and returns at the first rule broken.
Status Validate(const AnalysisState& state, const AnalysisInput& input) {
    // Fewer experts than rows is fine, since the run takes the first m. More would let the
    // indexing below, and first(m) in ComputeAnalysis, run past the span.
    if (state.m < 1 || state.m > MaxExperts || static_cast<std::size_t>(state.m) > input.experts.size()) {
        return Error{Tr("There is no group to analyse: no experts are loaded.")};
    }
    if (state.n < 2 || state.n > MaxObjects) {
        return Error{Tr("The analysis needs 2 to 15 objects; the group has {0}.", state.n)};
    }
    // Only the length of every answer string is checked, in expert order.
    for (int32_t e = 0; e < state.m; ++e) {
        const ExpertRow& row = input.experts[static_cast<std::size_t>(e)];
        const std::size_t length = CharCount(row.answers);
        if (length != static_cast<std::size_t>(state.L)) {
            return Error{Tr("Expert {0} ({1}): the answer has {2} characters, but the group needs {3}.",
                            e + 1, QuoteForMessage(row.name), length, state.L)};
        }
    }
    // 4 objects need 6 answers and 15 need 105. This comes after the strings, so a string that
    // disagrees with L is reported first.
    const int32_t pairs = state.n * (state.n - 1) / 2;
    if (state.L != pairs) {
        return Error{Tr("The answer length {0} does not fit {1} objects, which make {2} pairs.", state.L,
                        state.n, pairs)};
    }
    return {};
}

} // namespace

Result<AnalysisResults> ComputeAnalysis(AnalysisState& state, const AnalysisInput& input,
                                        const LocaleServices& locale) {
    if (Status valid = Validate(state, input); !valid) {
        return valid.error();
    }
    const std::span<const ExpertRow> experts = input.experts.first(static_cast<std::size_t>(state.m));
    state.groupCode = std::string(input.groupCode);

    // The state can be used for several runs, so the clearing has to precede the decoding and the
    // counts.
    ClearMatrices(state);
    DecodeAnswers(state, experts);
    ComputeScores(state);
    ComputeDistributionAndTotals(state);
    ComputeMeansAndDeviations(state);
    ComputeCircularTriadCounts(state);

    const auto n = static_cast<std::size_t>(state.n);
    AnalysisResults results;
    AnalysedGroup& group = results.group;
    group.code = state.groupCode;
    // Rows and names are copied, so the results stay valid after the input span is gone or the
    // state serves another group.
    group.experts.assign(experts.begin(), experts.end());
    group.objectNames.assign(state.ObjectNames.begin(), state.ObjectNames.begin() + n);
    group.shortObjectNames.assign(state.ShortObjectNames.begin(), state.ShortObjectNames.begin() + n);
    group.outlierFactor = input.outlierFactor;

    // The Guilford order compares the printed lines, so it is taken with the report's formatter.
    const ReportFormatter format(locale.DecimalSeparator());
    results.concordance = ComputeConcordance(state);
    results.scores = ComputeScoreTable(state, input.outlierFactor);
    results.guilford = ComputeGuilfordRanking(state, format, locale);
    results.shares = ComputeShareMatrix(state);
    results.probabilistic = ComputeProbabilisticImportance(state);
    results.importance = ComputeImportanceCoefficients(state);
    results.competence = ComputeCompetence(state);
    if (input.statistics) {
        // Takes the concordance from above, so it must follow it. It also fills the optional that
        // the next line writes through.
        results.statistics = ComputeStatistics(state, results.concordance, input.baselineCache);
        results.statistics->positionBias = PositionBiasOfExperts(experts, input.questionOrders, state.n);
    }
    return results;
}

Status RunAnalysis(AnalysisState& state, const AnalysisInput& input, const LocaleServices& locale,
                   ReportLines& report) {
    Result<AnalysisResults> results = ComputeAnalysis(state, input, locale);
    if (!results) {
        return results.error();
    }
    WriteReport(results.value(), locale, report);
    return {};
}

} // namespace zevo
