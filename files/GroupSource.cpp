/*
 * Opens a group from a folder, from an answer file in one or from a group data file, and yields
 * the same OpenedGroup for each. GroupFolderOfPath decides first, so a file is read as group data
 * only when its name is not that of an answer file.
 */
#include "files/GroupSource.h"

#include <system_error>

#include "files/FileIO.h"
#include "files/GroupDataFile.h"

namespace zevo {

std::optional<std::filesystem::path> GroupFolderOfPath(const std::filesystem::path& path) {
    std::error_code error;
    // is_directory gives false on an error, so such a path is judged by its name alone.
    if (std::filesystem::is_directory(path, error)) {
        return path;
    }
    if (IsAnswerFileName(PathUtf8(path.filename()))) {
        return FolderOfChosenFile(path);
    }
    return std::nullopt;
}

Result<OpenedGroup> LoadGroupFromPath(const std::filesystem::path& path, const CipherKey& key,
                                      const LocaleServices& locale, LineBuffer& buffer) {
    if (std::error_code error; !std::filesystem::exists(path, error)) {
        return Error{DisplayPath(path) + ": no such file or folder."};
    }
    if (const std::optional<std::filesystem::path> folder = GroupFolderOfPath(path)) {
        return OpenGroupFolder(*folder, key, locale, buffer);
    }
    GroupDataContents contents;
    if (Status read = ReadGroupDataFile(buffer, path, key, contents); !read) {
        return read.error();
    }
    OpenedGroup group;
    group.rows = std::move(contents.rows);
    // A successful read has set n, so the 0 is not reached here; n = 5 gives L = 10.
    group.objects.n = contents.n.value_or(0);
    group.objects.L = group.objects.n * (group.objects.n - 1) / 2;
    group.objects.objectNames = std::move(contents.objectNames);
    group.groupCode = GroupCodeOfDataFile(path);
    return group;
}

} // namespace zevo
