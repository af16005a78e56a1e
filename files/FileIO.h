#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace zevo {

// A path as UTF-8 text, the form that sorting, group codes and messages work on.
std::string PathUtf8(const std::filesystem::path& path);

// A path as messages show it: in double quotes, control characters as '?'.
std::string DisplayPath(const std::filesystem::path& path);

// The whole content of a regular file. A folder, a missing or unreadable file, or one larger than
// `maxBytes` is refused with a message that names the file.
Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Writes `bytes` whole or not at all: into a temporary file beside `path`, then renamed over it, so a
// failed write never damages a file that was there.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace zevo
