/*
 * Loads a named example group from the source tree, applies it to an analysis state and runs the
 * analysis, keeping the concordance for tests to use. A failure to open or analyse the group
 * becomes an exception carrying the error's message.
 */
#include "SampleGroups.h"

#include <stdexcept>

#include "analysis/AnalysisRun.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"

namespace zevo::testing {

SampleGroup LoadSampleGroup(const std::string& name) {
    const auto locale = CreateLocaleServices("en_US");
    LineBuffer buffer;
    Result<OpenedGroup> group = OpenGroupFolder(
        fixtures::SourceDir() / "examples" / "Groups" / PathFromUtf8(name), CipherKey(), *locale, buffer);
    if (!group) {
        throw std::runtime_error(group.error().message);
    }
    SampleGroup sample;
    sample.experts = group->rows;
    // The state has to be filled before the analysis, which takes it as input.
    ApplyGroup(sample.state, static_cast<int32_t>(group->rows.size()), group->objects);
    const Result<AnalysisResults> results =
        ComputeAnalysis(sample.state, AnalysisInput{sample.experts, group->groupCode, 1.96}, *locale);
    if (!results) {
        throw std::runtime_error(results.error().message);
    }
    sample.concordance = results->concordance;
    return sample;
}

} // namespace zevo::testing
