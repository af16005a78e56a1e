#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/AnalysisResults.h"

namespace zevo {

// The results as one tidy table for scripts (pandas, R): one row per object or one row per expert,
// column names in English snake case, numbers unrounded (the shortest text that reads back as the same
// double) with a point whatever the separator, an absent figure as an empty field, CR LF line ends.
enum class ResultTable { Objects, Experts };

// "objects" or "experts".
std::optional<ResultTable> ResultTableFromName(std::string_view name);

// The UTF-8 text of the table; with the significance statistics in `results`, their columns too.
std::string ResultTableText(const AnalysisResults& results, ResultTable table, char separator = ',');

} // namespace zevo
