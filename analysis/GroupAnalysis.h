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

// How a group is analysed: the outlier factor, whether the significance tests are added, and a cache of
// the entropy baselines kept from run to run (none: simulated every run).
struct AnalysisOptions {
    double outlierFactor = DefaultOutlierFactor;
    bool statistics = false;
    EntropyBaselineCache* baselineCache = nullptr;
};

// A loaded group and the results of its analysis.
struct GroupAnalysis {
    LoadedGroup group;
    AnalysisResults results;
};

// Loads the group at `path` as the window does (a group folder, an answer file in one, or a group data
// file) and analyses it. Refused, with a message naming the file, when it does not load or validate.
Result<GroupAnalysis> AnalyseGroupAt(const std::filesystem::path& path, const AnalysisOptions& options,
                                     const CipherKey& key, const LocaleServices& locale);

} // namespace zevo
