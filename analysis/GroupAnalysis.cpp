/*
 * Loads a group from a path, runs the analysis over that group's own state and rows, and returns
 * both together, stopping at the first step that fails.
 */
#include "analysis/GroupAnalysis.h"

#include <utility>

#include "analysis/AnalysisRun.h"
#include "files/FileIO.h"
#include "files/LineBuffer.h"

namespace zevo {

Result<GroupAnalysis> AnalyseGroupAt(const std::filesystem::path& path, const AnalysisOptions& options,
                                     const CipherKey& key, const LocaleServices& locale) {
    GroupAnalysis analysis;
    LineBuffer buffer;
    // The loader's messages name the file they are about already.
    if (Status loaded = LoadGroup(path, key, locale, buffer, analysis.group); !loaded) {
        return loaded.error();
    }
    const LoadedGroup& group = analysis.group;
    // The analysis reads the loaded rows and orders but works on analysis.group.state itself, so
    // loading must come first.
    const AnalysisInput input{group.rows,         group.groupCode,       options.outlierFactor,
                              options.statistics, options.baselineCache, group.questionOrders};
    Result<AnalysisResults> results = ComputeAnalysis(analysis.group.state, input, locale);
    if (!results) {
        // Unlike the loader's errors, this one gets the path put in front here.
        return Error{DisplayPath(path) + ": " + results.error().message};
    }
    analysis.results = std::move(results).value();
    return analysis;
}

} // namespace zevo
