#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/Result.h"

namespace zevo {

// A new folder of files appears whole or not at all: the files go into a staging folder beside it,
// ".zp-<process>-<n>.import", which then takes the folder's name in one rename. A staging folder that a
// killed process left is never opened as a group and is removed by the next staged write into the same
// parent folder.

// Whether `name` (a folder's last name) is such a staging folder.
bool IsStagingFolderName(std::string_view name);

struct StagedFile {
    std::filesystem::path name; // a plain file name inside the folder
    std::string bytes;
};

// Writes `files` as the folder `target`: missing (made, with its parents), or an existing empty folder,
// which is replaced. An existing folder that holds regular files only keeps them: on Linux they are
// linked into the staging folder and the two folders swap names in one step; where the system cannot
// swap folders, such a folder is refused. Anything else in it (a folder, a link) is refused as well.
// On a refusal or a failure nothing is left behind.
Status WriteFolderWhole(const std::filesystem::path& target, std::span<const StagedFile> files);

} // namespace zevo
