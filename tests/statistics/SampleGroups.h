#pragma once

#include <string>
#include <vector>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "measures/MeasureResults.h"

namespace zevo::testing {

// A sample group of examples/Groups opened and analysed as the command line does.
struct SampleGroup {
    AnalysisState state;
    std::vector<ExpertRow> experts;
    ConcordanceResult concordance;
};
SampleGroup LoadSampleGroup(const std::string& name);

} // namespace zevo::testing
