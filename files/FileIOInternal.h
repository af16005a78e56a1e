#pragma once

// What the portable and the per-system parts of FileIO share: the wording of refusals and the names of
// temporary files. Not for use outside files/FileIO*.cpp.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace zevo::fileio {

Error CannotOpen(const std::filesystem::path& path, const std::string& reason);
Error CannotRead(const std::filesystem::path& path, const std::string& reason);
Error CannotWrite(const std::filesystem::path& path, const std::string& reason);
Error CannotList(const std::filesystem::path& folder, const std::string& reason);
Error NoSuchPath(const std::filesystem::path& path);
Error TooLarge(const std::filesystem::path& path, unsigned long long size, std::size_t maxBytes);
std::string FolderNotFile();

// A short name for a temporary file beside the one written, that no other writer in this process or
// another one picks. It does not grow with the file's name, so a name of 255 bytes can still be written.
std::filesystem::path TemporaryIn(const std::filesystem::path& folder, unsigned long long process);

// The process id that a name made by TemporaryIn (with the suffix ".tmp" replaced by `suffix`) carries;
// nullopt for any other name.
std::optional<unsigned long long> ProcessOfTemporaryName(std::string_view name, std::string_view suffix);

// The suffix, in place of ".tmp", of the folder that a whole folder is written into before it takes its
// place (files/StagedFolder).
inline constexpr std::string_view StagingFolderSuffix = ".import";

// The folder a file is in, "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

} // namespace zevo::fileio
