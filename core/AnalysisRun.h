#pragma once

#include <span>
#include <string_view>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/ReportLines.h"
#include "core/Result.h"

namespace zevo {

// What a run reads besides the state: the rows of the m experts (name, date, code, answers), the text
// of the group-name field and the outlier factor.
struct AnalysisInput {
    std::span<const ExpertRow> experts;
    std::string_view groupCode;
    double outlierFactor = 1.96;
};

// The analysis run: validates every answer string's length against L, computes every array of the
// state and the concordance, and replaces `report` with the whole report. A group that does not
// validate changes nothing, neither the state nor the report, and the error says why (the window stays
// silent about it; the command line prints it).
Status RunAnalysis(AnalysisState& state, const AnalysisInput& input, const LocaleServices& locale,
                   ReportLines& report);

} // namespace zevo
