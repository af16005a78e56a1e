/*
 * Builds the groups that the measure tests work on from short answer strings. MakeGroup fills the
 * state and the expert rows and runs the computations on them, OrderAnswer and Repeat produce
 * answers for it, and LinesOf makes a report comparable.
 */
#include "MeasuresFixture.h"

#include "core/GroupComputations.h"
#include "measures/Concordance.h"

namespace zevo::testing {

Group MakeGroup(int32_t n, const std::vector<std::string>& answers, const std::vector<std::string>& objects,
                const std::vector<std::string>& expertNames) {
    Group g;
    AnalysisState& s = g.state;
    s.n = n;
    s.m = static_cast<int32_t>(answers.size());
    // The number of object pairs; an answer has one character for each, so four objects need six,
    // as in "101100".
    s.L = n * (n - 1) / 2;
    for (int32_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Names may be given for the first few objects only; the rest become O1, O2 and so on by
        // their place.
        SetObjectName(s, k, i < objects.size() ? objects[i] : "O" + std::to_string(k + 1));
    }
    for (std::size_t e = 0; e < answers.size(); ++e) {
        ExpertRow row;
        row.name = e < expertNames.size() ? expertNames[e] : "E" + std::to_string(e + 1);
        row.code = static_cast<int32_t>(e + 1);
        row.assessmentDate = "05.11.2012";
        row.answers = answers[e];
        g.experts.push_back(std::move(row));
    }
    // The order matters: the answers are decoded into cleared matrices, and the scores and totals
    // follow from them.
    ClearMatrices(s);
    DecodeAnswers(s, g.experts);
    ComputeScores(s);
    ComputeDistributionAndTotals(s);
    g.concordance = ComputeConcordance(s);
    ComputeMeansAndDeviations(s);
    ComputeCircularTriadCounts(s);
    return g;
}

std::string OrderAnswer(const std::vector<int32_t>& order) {
    const auto n = static_cast<int32_t>(order.size());
    // Indexed by object number from 1, so slot 0 stays unused. The order must hold each number
    // from 1 to n once: {3, 1, 2} gives the places 1, 2, 0 to objects 1, 2, 3, and the smaller
    // place wins a pair.
    std::vector<int32_t> place(order.size() + 1);
    for (int32_t k = 0; k < n; ++k) {
        place[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
    }
    return AnswerOf(n, [&](int32_t i, int32_t j) {
        return place[static_cast<std::size_t>(i)] < place[static_cast<std::size_t>(j)];
    });
}

std::vector<std::string> Repeat(const std::string& answer, int32_t count) {
    return std::vector<std::string>(static_cast<std::size_t>(count), answer);
}

std::vector<std::string> LinesOf(const ReportLines& report) {
    return {report.Lines().begin(), report.Lines().end()};
}

} // namespace zevo::testing
