// Opens a group folder made of the fuzz input: up to four answer files, read by OpenGroupFolder and,
// again, step by step as the window reads them. Both must agree, and what they accept must fit the
// state's capacities.
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/AnalysisState.h"
#include "core/LocaleServices.h"
#include "core/Text.h"
#include "files/AnswerFiles.h"

namespace {

using namespace zevo;

constexpr std::size_t MaxFiles = 4;

// Opens the folder the way the window does, through the single steps; the first error ends it.
Result<OpenedGroup> OpenStepByStep(const std::filesystem::path& folder, const CipherKey& key,
                                   const LocaleServices& locale) {
    const auto files = ListAnswerFiles(FolderOfChosenFile(folder / "chosen.cry"), locale);
    if (!files) {
        return files.error();
    }
    LineBuffer buffer;
    OpenedGroup group;
    group.rows.resize(files->size());
    for (std::size_t k = 0; k < files->size(); ++k) {
        if (Status read = ReadAnswerFile(buffer, files.value()[k], key, group.rows[k]); !read) {
            return read.error();
        }
    }
    auto objects = ReadGroupObjects(buffer, files.value().back());
    if (!objects) {
        return objects.error();
    }
    group.objects = std::move(objects).value();
    group.groupCode = GroupCodeOfFolder(folder);
    return group;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const CipherKey key;
    static const std::unique_ptr<LocaleServices> locale = CreateLocaleServices("ru_RU");

    const std::vector<std::string> contents = fuzz::FileContentsOfInput(data, size, MaxFiles);
    if (contents.empty()) {
        return 0;
    }
    fuzz::EmptyScratchFolder();
    const std::filesystem::path folder = fuzz::ScratchFolder() / "G7";
    std::filesystem::create_directory(folder);
    for (std::size_t k = 0; k < contents.size(); ++k) {
        fuzz::WriteFile(folder / ("e" + std::to_string(k) + "Pair.cry"), contents[k]);
    }

    LineBuffer buffer;
    const Result<OpenedGroup> opened = OpenGroupFolder(folder, key, *locale, buffer);
    const Result<OpenedGroup> stepped = OpenStepByStep(folder, key, *locale);
    fuzz::Require(opened.ok() == stepped.ok(), "the command line and the window open alike");
    if (!opened) {
        fuzz::Require(opened.error().message == stepped.error().message, "both give the same message");
        fuzz::Require(!opened.error().message.empty(), "a refusal says why");
        return 0;
    }
    const OpenedGroup& group = opened.value();
    fuzz::Require(group.rows == stepped->rows, "both fill the same rows");
    fuzz::Require(group.objects.objectNames == stepped->objects.objectNames, "both read the same objects");
    fuzz::Require(group.objects.L == stepped->objects.L, "both read the same answer length");
    fuzz::Require(group.groupCode == "G7", "the group code is the folder's name");
    fuzz::Require(group.rows.size() == contents.size(), "one row per answer file");
    fuzz::Require(group.objects.n >= 1 && group.objects.n <= MaxObjects, "n fits the state");
    fuzz::Require(group.objects.objectNames.size() == static_cast<std::size_t>(group.objects.n),
                  "n object names");

    AnalysisState state;
    ApplyGroup(state, static_cast<int32_t>(group.rows.size()), group.objects);
    for (int32_t k = 0; k < state.n; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        fuzz::Require(state.ObjectNames[slot] == group.objects.objectNames[slot], "names reach the state");
        fuzz::Require(CharCount(state.ShortObjectNames[slot]) <= ShortNameLength, "short names are short");
    }
    return 0;
}
