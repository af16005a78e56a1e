#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ExpertRow.h"
#include "measures/MeasureResults.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// The group an analysis ran over, as the report's frame and the JSON output show it.
struct AnalysedGroup {
    std::string code;                          // the group code (the group-name field)
    std::vector<ExpertRow> experts;            // the m experts: name, code, date, answers
    std::vector<std::string> objectNames;      // n names
    std::vector<std::string> shortObjectNames; // their first 9 characters: the tables' labels
    double outlierFactor = 0;
};

// Everything one analysis run computes, in the report's order. The text report, the JSON output and
// every later view (charts, exports) are written from this and never recompute a figure.
struct AnalysisResults {
    AnalysedGroup group;
    ConcordanceResult concordance;
    ScoreTableResult scores;
    GuilfordResult guilford;
    ShareMatrix shares;
    ProbabilisticResult probabilistic;
    ImportanceResult importance;
    CompetenceResult competence;
    // The significance tests and scale models; only when the run was asked for them.
    std::optional<StatisticsResults> statistics;
};

} // namespace zevo
