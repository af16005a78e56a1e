#include "analysis/GroupAnalysis.h"

#include "analysis/AnalysisRun.h"
#include "files/FileIO.h"
#include "files/LineBuffer.h"

namespace zevo {

Result<GroupAnalysis> AnalyseGroupAt(const std::filesystem::path& path, const AnalysisOptions& options,
                                     const CipherKey& key, const LocaleServices& locale) {
    GroupAnalysis analysis;
    LineBuffer buffer;
    if (Status loaded = LoadGroup(path, key, locale, buffer, analysis.group); !loaded) {
        return loaded.error();
    }
    AnalysisInput input{analysis.group.rows, analysis.group.groupCode, options.outlierFactor};
    input.statistics = options.statistics;
    input.baselineCache = options.baselineCache;
    Result<AnalysisResults> results = ComputeAnalysis(analysis.group.state, input, locale);
    if (!results) {
        return Error{DisplayPath(path) + ": " + results.error().message};
    }
    analysis.results = std::move(results).value();
    return analysis;
}

} // namespace zevo
