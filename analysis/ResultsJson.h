#pragma once

#include <string>

#include "analysis/AnalysisResults.h"

namespace zevo {

// The identifier of the JSON form of the results, its "format" member.
inline constexpr const char* ResultsJsonFormat = "zevo-pair-results/1";

// The results as one UTF-8 JSON object, LF after every line and at the end. Numbers are written in the
// shortest form that reads back as the same double (extended reals are taken to double first); indices
// of objects and experts count from 0. The members are described in the README.
std::string ResultsToJson(const AnalysisResults& results);

} // namespace zevo
