/*
 * Tells from a path whether it means a group folder or a data file, and fills a LoadedGroup
 * through the matching reader. The loader and the group code lookup share that decision, so both
 * take the same branch for the same path.
 */
#include "analysis/GroupSource.h"

#include "core/Messages.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"

namespace zevo {

namespace fs = std::filesystem;

std::optional<fs::path> GroupFolderOf(const fs::path& path) {
    // With an error code the test does not throw; a path that cannot be examined goes on to the
    // name test.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return path;
    }
    if (IsAnswerFileName(PathUtf8(path.filename()))) {
        return FolderOfChosenFile(path);
    }
    return std::nullopt;
}

std::string GroupCodeOfPath(const fs::path& path) {
    if (const std::optional<fs::path> folder = GroupFolderOf(path)) {
        return GroupCodeOfFolder(*folder);
    }
    return GroupCodeOfDataFile(path);
}

Status LoadGroup(const fs::path& path, const CipherKey& key, const LocaleServices& locale, LineBuffer& buffer,
                 LoadedGroup& group) {
    if (Status exists = CheckPathExists(path); !exists) {
        return exists;
    }
    if (const std::optional<fs::path> folder = GroupFolderOf(path)) {
        Result<OpenedGroup> opened = OpenGroupFolder(*folder, key, locale, buffer);
        if (!opened) {
            return opened.error();
        }
        group.rows = std::move(opened->rows);
        group.questionOrders = std::move(opened->questionOrders);
        // Counted from group.rows, because opened->rows has already been moved from.
        ApplyGroup(group.state, static_cast<int32_t>(group.rows.size()), opened->objects);
        group.groupCode = std::move(opened->groupCode);
        return {};
    }
    GroupDataContents contents;
    if (Status read = ReadGroupDataFile(buffer, path, key, contents); !read) {
        return read;
    }
    group.rows = std::move(contents.rows);
    // An m absent from the file is applied as 0, not replaced by the number of rows.
    ApplyGroup(group.state, contents.m.value_or(0), ObjectsOfGroupData(contents));
    group.groupCode = GroupCodeOfDataFile(path);
    return {};
}

} // namespace zevo
