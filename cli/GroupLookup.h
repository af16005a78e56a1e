#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "core/Result.h"
#include "files/UserFolders.h"

namespace zevo {

// The path a command's PATH names. As given when it exists or holds a folder separator; otherwise, when
// `userFolders` is known, the group folder Groups/PATH, then the group data file Data/PATH.cry of the
// folders in use, saying on `err` which one was taken. When none exists the message names all three
// places.
Result<std::filesystem::path> ResolveGroupPath(const std::string& operand,
                                               const std::function<Result<UserFolders>(bool)>& userFolders,
                                               std::ostream& err);

} // namespace zevo
