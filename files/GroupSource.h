#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/AnswerFiles.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// The group folder a path names: the folder itself, or the folder of an answer file (*Pair.cry) in it.
// Any other path names no folder.
std::optional<std::filesystem::path> GroupFolderOfPath(const std::filesystem::path& path);

// A group read from a path as the command line's report reads it: a group folder, an answer file in
// one (its whole folder), or a group data file (any other file; its experts keep the code 1).
Result<OpenedGroup> LoadGroupFromPath(const std::filesystem::path& path, const CipherKey& key,
                                      const LocaleServices& locale, LineBuffer& buffer);

} // namespace zevo
