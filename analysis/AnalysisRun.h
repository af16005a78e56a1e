#pragma once

#include <span>
#include <string_view>

#include "analysis/AnalysisResults.h"
#include "core/AnalysisState.h"
#include "core/Defaults.h"
#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/ReportLines.h"
#include "core/Result.h"
#include "statistics/EntropyBaseline.h"

namespace zevo {

// What a run reads besides the state: the rows of the m experts (name, date, code, answers), the text
// of the group-name field and the outlier factor.
struct AnalysisInput {
    std::span<const ExpertRow> experts;
    std::string_view groupCode;
    double outlierFactor = DefaultOutlierFactor;
    // Whether the run adds the significance tests (results.statistics, and their section after the
    // report). Without them the report is the same as ever.
    bool statistics = false;
    // Keeps the chance baselines of the entropy concordance from run to run; none: simulated every run.
    EntropyBaselineCache* baselineCache = nullptr;
    // Per expert, line 5 of the answer file (OpenedGroup::questionOrders): where it is a form number of
    // the group's object count, the statistics tell whether the expert favoured the left side.
    std::span<const std::string> questionOrders;
};

// Validates every answer string's length against L, computes every array of the state and the
// concordance, and returns every measure's result. A group that does not validate changes nothing in
// the state, and the error says why.
Result<AnalysisResults> ComputeAnalysis(AnalysisState& state, const AnalysisInput& input,
                                        const LocaleServices& locale);

// The analysis run: ComputeAnalysis, then WriteReport (analysis/ReportFrame.h). A group that does not
// validate changes nothing, neither the state nor the report (the window stays silent about it; the command
// line prints it).
Status RunAnalysis(AnalysisState& state, const AnalysisInput& input, const LocaleServices& locale,
                   ReportLines& report);

} // namespace zevo
