#pragma once

#include <filesystem>

#include "analysis/AnalysisResults.h"
#include "analysis/GroupSource.h"
#include "core/Defaults.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "statistics/EntropyBaseline.h"

namespace zevo {

// The one way into an analysis for every caller that starts from a path: the command line's report,
// chart and batch, the web server and the fuzz targets. (The window loads row by row as the user
// watches and runs the same steps over its own state.)

// How a group is analysed.
struct AnalysisOptions {
    double outlierFactor = DefaultOutlierFactor;
    bool statistics = false; // add the significance tests and scale models (results.statistics)
    EntropyBaselineCache* baselineCache = nullptr; // none: the chance baseline is simulated every run
};

// A group opened and analysed.
struct GroupAnalysis {
    LoadedGroup group; // state, rows, group code (analysis/GroupSource.h)
    AnalysisResults results;
};

// Opens PATH (a group folder, an answer file in one, or a group data file) and analyses it; an error names
// the path.
Result<GroupAnalysis> AnalyseGroupAt(const std::filesystem::path& path, const AnalysisOptions& options,
                                     const CipherKey& key, const LocaleServices& locale);

} // namespace zevo
