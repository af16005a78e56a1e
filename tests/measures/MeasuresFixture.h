#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "measures/MeasureResults.h"

namespace zevo::testing {

// A group filled from answer strings and computed with the run's computing steps, the concordance
// included; the experts are named "E1", "E2", ... unless `expertNames` says otherwise, and the objects
// "O1", "O2", ... unless `objects` names them.
struct Group {
    AnalysisState state;
    std::vector<ExpertRow> experts;
    ConcordanceResult concordance;

    // The first n object names, in full and as the tables' labels.
    std::span<const std::string> Names() const {
        return std::span(state.ObjectNames).first(static_cast<std::size_t>(state.n));
    }
    std::span<const std::string> ShortNames() const {
        return std::span(state.ShortObjectNames).first(static_cast<std::size_t>(state.n));
    }
};
Group MakeGroup(int32_t n, const std::vector<std::string>& answers,
                const std::vector<std::string>& objects = {},
                const std::vector<std::string>& expertNames = {});

// The answer string of an expert who ranks the objects in `order` (object numbers from 1, best first).
std::string OrderAnswer(const std::vector<int32_t>& order);

// The answer string in which the first object of every pair is chosen where `first(i, j)` says so
// (objects numbered from 1).
template <typename F> std::string AnswerOf(int32_t n, F first) {
    std::string answer;
    for (int32_t i = 1; i < n; ++i) {
        for (int32_t j = i + 1; j <= n; ++j) {
            answer += first(i, j) ? '1' : '0';
        }
    }
    return answer;
}

// `count` copies of `answer`.
std::vector<std::string> Repeat(const std::string& answer, int32_t count);

// The report's two decimal separators.
inline const ReportFormatter kPoint(".");
inline const ReportFormatter kComma(",");

// The lines of `report` as a vector, for whole-line comparisons.
std::vector<std::string> LinesOf(const ReportLines& report);

} // namespace zevo::testing
