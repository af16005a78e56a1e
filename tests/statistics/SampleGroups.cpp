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
    ApplyGroup(sample.state, static_cast<int32_t>(group->rows.size()), group->objects);
    ReportLines report;
    const Status ran =
        RunAnalysis(sample.state, AnalysisInput{sample.experts, group->groupCode, 1.96}, *locale, report);
    if (!ran) {
        throw std::runtime_error(ran.error().message);
    }
    return sample;
}

} // namespace zevo::testing
