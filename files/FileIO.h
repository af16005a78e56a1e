#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace zevo {

// A path as UTF-8 text, the form that sorting, group codes and messages work on. A name that is not
// UTF-8 (a folder unpacked from a Windows archive keeps its Windows-1251 bytes) is read as Windows-1251,
// one name of the path at a time.
std::string PathUtf8(const std::filesystem::path& path);

// The path that UTF-8 text names (a command-line argument, a setting). On Windows a narrow string would
// otherwise be read in the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view text);

// A path as messages show it: in double quotes, control characters as '?'.
std::string DisplayPath(const std::filesystem::path& path);

// Refuses a path that cannot be reached, with the system's reason ("Permission denied", a symlink loop,
// a name too long); a missing one is "no such file or folder". The message names the path.
Status CheckPathExists(const std::filesystem::path& path);

// The names of every entry of a folder, hidden ones too, in no particular order (without "." and
// ".."). A folder that cannot be listed is refused with the system's reason.
Result<std::vector<std::filesystem::path>> ListFolder(const std::filesystem::path& folder);

// A new empty file "<stem>-<random><extension>" in the system's folder of temporary files, made by this
// call, so that nobody else can have put a file or a link under its name first (for a library that
// writes to a named file only); absent when none can be made.
std::optional<std::filesystem::path> CreateNewTemporaryFile(std::string_view stem, std::string_view extension);

// The whole content of a regular file. A folder, a missing or unreadable file, or one larger than
// `maxBytes` is refused with a message that names the file and gives the reason.
Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Writes `bytes` whole or not at all, so a failed write never damages a file that was there:
// - a regular file (or a new one) is replaced: the bytes go into a temporary file in the same folder
//   (on Linux an unnamed one, named ".zp-<process>-<n>.tmp" only for the rename), which then takes the
//   file's place; a process killed in between leaves that name, which the next write into the folder
//   removes (RemoveLeftTemporaryFiles); the new file keeps the old one's permission bits but not set-uid
//   and set-gid; a new file that another writer created meanwhile is replaced;
// - through a symlink, the file replaced is the link's final target and the link stays; a dangling
//   link creates its target when the target's folder exists;
// - a character device or a named pipe (/dev/null, /dev/stdout, a FIFO) is written into directly,
//   never turned into a regular file; standard output and error named as /dev/stdout, /dev/stderr or
//   /dev/fd/N are written through the open descriptor;
// - anything else (a folder, a symlink to one, a block device, a socket) is refused.
// The message of a refusal names the file and gives the reason.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Refuses an output that is one of the files being read (the same file, through whatever names or
// links), which writing would destroy before it was read whole.
Status CheckOutputIsNotInput(const std::filesystem::path& output,
                             std::span<const std::filesystem::path> inputs);

// What every program calls first: a file-size limit then makes a write fail with a message instead of
// killing the process (SIGXFSZ is ignored). WriteFileAtomically makes sure of it as well.
void PrepareProcessForFileWrites();

// Whether replacing a file may use an unnamed temporary file where the system has them (the default);
// tests turn it off to check the named temporary file that other systems use.
void UseUnnamedTemporaryFiles(bool use);

// The id of this process, as the names of temporary files and staging folders carry it.
unsigned long long CurrentProcessId();

// Whether a process of that id is running (one of another user counts as running).
bool ProcessIsRunning(unsigned long long id);

// Gives the folder `from` the name `to`: `to` is missing, or an empty folder, which is replaced. Never
// over a folder with entries or anything else.
Status RenameFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// Swaps the names of two folders in one step; refused where the system cannot do it.
Status ExchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b);

// Removes from `folder` the temporary files ".zp-<process>-<n>.tmp" of processes that no longer run: a
// process killed between naming its temporary file and moving it into place leaves one behind. Every
// replacing write calls it for its own folder.
void RemoveLeftTemporaryFiles(const std::filesystem::path& folder);

} // namespace zevo
