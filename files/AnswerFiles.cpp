/*
 * Turns a folder of enciphered expert files into one group. The folder is listed and sorted, then
 * the files pass one after another through a shared line buffer, from which lines are copied into
 * that expert's row. The object count, answer length and object names are taken afterwards from
 * whatever text the buffer still holds, so ReadGroupObjects has to run after the last
 * ReadAnswerFile and before the buffer is used again. Failures come back as values, and the first
 * one ends the opening.
 */
#include "files/AnswerFiles.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <utility>

#include "core/Messages.h"
#include "core/Text.h"
#include "files/AnswerFileLayout.h"
#include "files/FileIO.h"
#include "files/Judgements.h"
#include "files/StagedFolder.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

constexpr std::string_view AnswerFileSuffix = "pair.cry";

// The decipher step is given only the buffer and the key, so the path is put in front of its
// message here.
Error InFile(const std::filesystem::path& file, const Error& error) {
    return Error{DisplayPath(file) + ": " + error.message};
}

} // namespace

bool IsAnswerFileName(std::string_view name) {
    return EndsWithAsciiNoCase(name, AnswerFileSuffix);
}

// A bare file name such as "aPair.cry" has an empty parent path; "." turns that into a folder that
// can be listed.
std::filesystem::path FolderOfChosenFile(const std::filesystem::path& chosenFile) {
    std::filesystem::path folder = chosenFile.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Folders are compared, not files, so an output that does not exist yet is caught too. With
// "g/aPair.cry" as input, "g/newPair.cry" is refused, while "g/report.csv" passes at the first
// test.
Status CheckOutputIsNoAnswerFileOf(const std::filesystem::path& output,
                                   std::span<const std::filesystem::path> inputs) {
    if (!IsAnswerFileName(PathUtf8(output.filename()))) {
        return {};
    }
    const std::filesystem::path outputFolder = output.has_parent_path() ? output.parent_path() : ".";
    for (const std::filesystem::path& input : inputs) {
        std::error_code error;
        // The comparison asks the file system, so "g", "./g" and a link to g count as one folder.
        // When it fails, for example because the output folder is missing, it yields false and
        // that input raises no objection.
        if (IsAnswerFileName(PathUtf8(input.filename())) &&
            std::filesystem::equivalent(outputFolder, input.has_parent_path() ? input.parent_path() : ".",
                                        error)) {
            return Error{
                Tr("Cannot write {0}: it would be an answer file of the group {1} that is being read.",
                   DisplayPath(output), DisplayPath(input.parent_path()))};
        }
    }
    return {};
}

Result<std::vector<std::filesystem::path>> ListAnswerFiles(const std::filesystem::path& folder,
                                                           const LocaleServices& locale, int32_t maxFiles) {
    // "g/" has an empty last component, so the parent path supplies "g"; otherwise the staging
    // test would look at an empty name.
    const std::filesystem::path named = folder.has_filename() ? folder : folder.parent_path();
    if (IsStagingFolderName(PathUtf8(named.filename()))) {
        return Error{Tr("{0} is an unfinished import, not a group; the next import beside it removes it.",
                        DisplayPath(folder))};
    }
    // Not std::filesystem's iterator: its increment is noexcept and ends the process when memory runs
    // out, where ListFolder's vector gives an exception that a batch survives.
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    Result<std::vector<std::filesystem::path>> names = ListFolder(folder);
    if (!names) {
        return names.error();
    }
    for (const std::filesystem::path& name : names.value()) {
        if (IsAnswerFileName(PathUtf8(name))) {
            std::filesystem::path file = folder / name;
            // The text is made once here because the sort compares it many times. std::move is
            // only a cast, so PathUtf8 sees an intact path whichever argument is evaluated first.
            found.emplace_back(PathUtf8(file), std::move(file));
        }
    }
    if (found.empty()) {
        return Error{Tr("{0} holds no answer file (*Pair.cry).", DisplayPath(folder))};
    }
    if (found.size() > static_cast<std::size_t>(maxFiles)) {
        return Error{Tr("{0} holds {1} answer files (*Pair.cry); a group has at most {2}.",
                        DisplayPath(folder), found.size(), maxFiles)};
    }
    // Names the collation takes as equal (they differ in case only) keep one fixed order, so the window
    // and the command line always fill the rows alike.
    std::sort(found.begin(), found.end(), [&locale](const auto& a, const auto& b) {
        const int order = locale.Compare(a.first, b.first);
        return order != 0 ? order < 0 : a.first < b.first;
    });
    std::vector<std::filesystem::path> files;
    files.reserve(found.size());
    for (auto& [text, file] : found) {
        files.push_back(std::move(file));
    }
    return files;
}

// Makes up to two tries. The first one's error is kept in `loaded` and is what the caller gets
// when the second does not succeed either, so errors of the long try are dropped.
Status LoadAnswerText(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key) {
    const Status loaded = buffer.LoadFile(file);
    if (loaded) {
        if (Status deciphered = DecipherLineBuffer(buffer, key); !deciphered) {
            return InFile(file, deciphered.error());
        }
        return {};
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // Only a file longer than twice Pc1MaxDecipherBytes plus one byte gets the second try; for a
    // shorter one, or one whose size cannot be read, the first error stands.
    if (error || size <= 2 * Pc1MaxDecipherBytes + 1) {
        return loaded;
    }
    // The long try replaces the buffer's text, so a copy is kept to put back if it fails.
    std::string before = buffer.Text();
    // The order matters: the form can be recognised only in deciphered text, and each step runs
    // only if the one before it succeeded.
    if (buffer.LoadFile(file, CipherReach::Long) && DecipherLineBuffer(buffer, key, CipherReach::Long) &&
        IsExtendedAnswerFile(buffer)) {
        return {};
    }
    buffer.SetText(std::move(before));
    return loaded;
}

Status ReadAnswerFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                      ExpertRow& row, const std::function<void(const ExpertRow&)>& nameRead) {
    if (Status loaded = LoadAnswerText(buffer, file, key); !loaded) {
        return loaded;
    }
    row.name = buffer.Line(AnswerNameLine);
    if (nameRead) {
        nameRead(row);
    }
    // This stands before the other fields are filled, so a refused file changes only the name in
    // `row`.
    if (IsExtendedAnswerFile(buffer) && buffer.Line(AnswerFormLine) == ExtendedJudgementsLine) {
        return Error{Tr("{0}: the answers hold ties (\"=\") or pairs not asked (\"-\"), line 6 \"{1}\"; "
                        "this analysis needs every pair answered with 0 or 1. Use zevo-pair scale for such "
                        "judgements.",
                        DisplayPath(file), ExtendedJudgementsLine)};
    }
    const Result<int32_t> objectCount =
        ReadIntegerLine(buffer, AnswerObjectCountLine, file, Tr("the number of objects"));
    if (!objectCount) {
        return objectCount.error();
    }
    // In 64 bits a huge or negative count just points past the end or before the start: no answers.
    row.answers = buffer.Line(AnswerFirstObjectLine + int64_t{objectCount.value()});
    row.assessmentDate = buffer.Line(AnswerDateLine);
    // Read into a local result first, so a line that is no integer leaves row.code as it was,
    // though name, answers and date are already new.
    const Result<int32_t> code = ReadIntegerLine(buffer, AnswerCodeLine, file, Tr("the expert's code"));
    if (!code) {
        return code.error();
    }
    row.code = code.value();
    return {};
}

Result<GroupObjects> ReadGroupObjects(const LineBuffer& buffer, const std::filesystem::path& lastFile) {
    GroupObjects objects;
    const Result<int32_t> n = ReadIntegerLine(buffer, AnswerObjectCountLine, lastFile, Tr("the number of objects"));
    if (!n) {
        return n.error();
    }
    // Must come before the reserve below: a negative count cast to size_t would ask for an
    // enormous vector.
    if (n.value() < 1 || n.value() > MaxObjects) {
        return Error{Tr("{0}, line {1} (the number of objects): \"{2}\" is not between 1 and {3}.",
                        DisplayPath(lastFile), AnswerObjectCountLine, QuoteForMessage(buffer.Line(AnswerObjectCountLine)),
                        MaxObjects)};
    }
    objects.n = n.value();
    const Result<int32_t> L = ReadIntegerLine(buffer, AnswerLengthLine, lastFile, Tr("the answer length"));
    if (!L) {
        return L.error();
    }
    objects.L = L.value();
    objects.objectNames.reserve(static_cast<std::size_t>(objects.n));
    for (int64_t k = 0; k < objects.n; ++k) {
        objects.objectNames.push_back(buffer.Line(AnswerFirstObjectLine + k));
    }
    return objects;
}

// Works on the path's text after making it absolute. In /data/g1/x, ".." becomes "/data/g1/x/..",
// then "/data/g1/", and the loop drops the trailing separator to give "g1". If no absolute path
// can be had, the folder is used as given.
std::string GroupCodeOfFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error);
    if (error) {
        path = folder;
    }
    path = path.lexically_normal();
    // The second condition stops at a root, whose parent is itself; without it the loop would
    // never end.
    while (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    // A root folder has no name of its own; on Windows its drive ("C:") stands in.
    return PathUtf8(path.has_filename() ? path.filename() : path.root_name());
}

// The asserts vanish in a release build, so callers must keep these ranges themselves; a name list
// shorter than n would be read past its end. Names from position n on are not touched here.
void ApplyGroup(AnalysisState& state, int32_t m, const GroupObjects& objects) {
    assert(m >= 0 && m <= MaxExperts);
    assert(objects.n >= 0 && objects.n <= MaxObjects);
    assert(objects.objectNames.size() == static_cast<std::size_t>(objects.n));
    state.m = m;
    state.n = objects.n;
    state.L = objects.L;
    for (int32_t k = 0; k < objects.n; ++k) {
        SetObjectName(state, k, objects.objectNames[static_cast<std::size_t>(k)]);
    }
}

ExpertRow GroupOpeningSteps::RowBefore(std::size_t /*k*/) {
    return {};
}

void GroupOpeningSteps::NameRead(std::size_t /*k*/, const ExpertRow& /*row*/) {}

void GroupOpeningSteps::RowRead(std::size_t /*k*/, const ExpertRow& /*row*/, const Status& /*read*/) {}

Result<OpenedGroup> OpenGroupFolder(const std::filesystem::path& folder, const CipherKey& key,
                                    const LocaleServices& locale, LineBuffer& buffer,
                                    GroupOpeningSteps& steps) {
    Result<std::vector<std::filesystem::path>> files = ListAnswerFiles(folder, locale);
    if (!files) {
        return files.error();
    }
    OpenedGroup group;
    group.rows.reserve(files->size());
    for (std::size_t k = 0; k < files->size(); ++k) {
        // The row is filled in place in the vector. The reference is used only within this pass,
        // before another row is added.
        ExpertRow& row = group.rows.emplace_back(steps.RowBefore(k));
        const Status read = ReadAnswerFile(buffer, files.value()[k], key, row,
                                           [&steps, k](const ExpertRow& named) { steps.NameRead(k, named); });
        // Called before the error check, so the caller also hears of the file that failed and sees
        // its partly filled row.
        steps.RowRead(k, row, read);
        if (!read) {
            return read.error();
        }
        // Has to be copied now, since the next file overwrites the buffer. One entry per row keeps
        // both vectors on the same index.
        group.questionOrders.push_back(buffer.Line(AnswerQuestionOrderLine));
    }
    // back() is valid because ListAnswerFiles refuses a folder without answer files.
    Result<GroupObjects> objects = ReadGroupObjects(buffer, files.value().back());
    if (!objects) {
        return objects.error();
    }
    group.objects = std::move(objects).value();
    group.groupCode = GroupCodeOfFolder(folder);
    return group;
}

Result<OpenedGroup> OpenGroupFolder(const std::filesystem::path& folder, const CipherKey& key,
                                    const LocaleServices& locale, LineBuffer& buffer) {
    GroupOpeningSteps quiet;
    return OpenGroupFolder(folder, key, locale, buffer, quiet);
}

} // namespace zevo
