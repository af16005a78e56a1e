// Opens a group folder made of the fuzz input: up to four answer files, read by OpenGroupFolder alone and
// again with its steps followed as the window follows them. Both must agree, and what they accept must
// fit the state's capacities.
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

// Follows the loop's steps as the window does, filling rows of its own from them.
class Recorder final : public GroupOpeningSteps {
public:
    // Appends a placeholder row and hands the loop a copy of it. The values are recognisable, so a
    // field that a successful read did not overwrite shows when these rows are compared with those
    // of the plain opening.
    ExpertRow RowBefore(std::size_t k) override {
        fuzz::Require(k == rows.size(), "rows are filled in order");
        return rows.emplace_back(ExpertRow{"earlier", 77, "earlier date", "earlier answers"});
    }
    // Only the row begun last can be named, and only once: named stays set until RowRead clears it
    // for the next row.
    void NameRead(std::size_t k, const ExpertRow& row) override {
        fuzz::Require(k + 1 == rows.size() && !named, "the name comes once, within its row");
        named = true;
        rows[k].name = row.name;
    }
    void RowRead(std::size_t k, const ExpertRow& row, const Status& read) override {
        fuzz::Require(k + 1 == rows.size(), "a row is read after it began");
        fuzz::Require(!failed, "nothing is read after a failure");
        // A row whose name was never told must still carry the placeholder, so a read that stops
        // before the name has to hand back "earlier".
        fuzz::Require(row.name == (named ? rows[k].name : "earlier"), "the name told is the name kept");
        named = false;
        // Remembered so that another RowRead after a failure trips the check above. The row is
        // stored even when its read failed.
        failed = !read.ok();
        rows[k] = row;
    }

    std::vector<ExpertRow> rows;
    bool named = false;
    bool failed = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const CipherKey key;
    static const std::unique_ptr<LocaleServices> locale = CreateLocaleServices("ru_RU");

    const std::vector<std::string> contents = fuzz::FileContentsOfInput(data, size, MaxFiles);
    if (contents.empty()) {
        return 0;
    }
    // Files of an earlier run would count as rows: with e2Pair.cry and e3Pair.cry left over, an
    // input of two files would open as four rows and fail the row count below.
    fuzz::EmptyScratchFolder();
    const std::filesystem::path folder = fuzz::ScratchFolder() / "G7";
    std::filesystem::create_directory(folder);
    for (std::size_t k = 0; k < contents.size(); ++k) {
        fuzz::WriteFile(folder / ("e" + std::to_string(k) + "Pair.cry"), contents[k]);
    }

    LineBuffer buffer;
    const Result<OpenedGroup> opened = OpenGroupFolder(folder, key, *locale, buffer);
    LineBuffer windowBuffer;
    Recorder window;
    // No chosen.cry is created here; only its path is given, and the folder is taken from that.
    const Result<OpenedGroup> stepped =
        OpenGroupFolder(FolderOfChosenFile(folder / "chosen.cry"), key, *locale, windowBuffer, window);
    fuzz::Require(opened.ok() == stepped.ok(), "the command line and the window open alike");
    // The two results agree by now, so stepped has an error to read whenever opened has one, and
    // stepped-> below is reached only with a value.
    if (!opened) {
        fuzz::Require(opened.error().message == stepped.error().message, "both give the same message");
        fuzz::Require(!opened.error().message.empty(), "a refusal says why");
        return 0;
    }
    const OpenedGroup& group = opened.value();
    fuzz::Require(!window.failed, "no step failed");
    fuzz::Require(window.rows == stepped->rows, "the steps fill the rows the result holds");
    // A whole read leaves nothing of the row as it was before.
    fuzz::Require(group.rows == window.rows, "both fill the same rows");
    fuzz::Require(group.objects.objectNames == stepped->objects.objectNames, "both read the same objects");
    fuzz::Require(group.objects.L == stepped->objects.L, "both read the same answer length");
    fuzz::Require(group.groupCode == "G7", "the group code is the folder's name");
    fuzz::Require(group.rows.size() == contents.size(), "one row per answer file");
    fuzz::Require(group.objects.n >= 1 && group.objects.n <= MaxObjects, "n fits the state");
    fuzz::Require(group.objects.objectNames.size() == static_cast<std::size_t>(group.objects.n),
                  "n object names");

    AnalysisState state;
    // The object count was checked against MaxObjects before the state is filled from it. There
    // are at most MaxFiles rows, so the narrowing cast loses nothing.
    ApplyGroup(state, static_cast<int32_t>(group.rows.size()), group.objects);
    for (int32_t k = 0; k < state.n; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        fuzz::Require(state.ObjectNames[slot] == group.objects.objectNames[slot], "names reach the state");
        fuzz::Require(CharCount(state.ShortObjectNames[slot]) <= ShortNameLength, "short names are short");
    }
    return 0;
}
