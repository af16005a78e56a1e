#include "files/FileIO.h"

#include <atomic>
#include <system_error>

#include "core/Messages.h"
#include "core/Text.h"
#include "files/FileIOInternal.h"

// The parts of the file functions that every system shares; FileIOPosix.cpp and FileIOWindows.cpp
// hold the rest.
namespace zevo {
namespace fileio {

Error CannotOpen(const std::filesystem::path& path, const std::string& reason) {
    return Error{Tr("Cannot open {0}: {1}.", DisplayPath(path), reason)};
}

Error CannotRead(const std::filesystem::path& path, const std::string& reason) {
    return Error{Tr("Cannot read {0}: {1}.", DisplayPath(path), reason)};
}

Error CannotWrite(const std::filesystem::path& path, const std::string& reason) {
    return Error{Tr("Cannot write {0}: {1}.", DisplayPath(path), reason)};
}

Error CannotList(const std::filesystem::path& folder, const std::string& reason) {
    return Error{Tr("Cannot list the folder {0}: {1}.", DisplayPath(folder), reason)};
}

Error NoSuchPath(const std::filesystem::path& path) {
    return Error{Tr("{0}: no such file or folder.", DisplayPath(path))};
}

Error TooLarge(const std::filesystem::path& path, unsigned long long size, std::size_t maxBytes) {
    return CannotRead(path, Tr("the file is too large ({0} bytes; at most {1})", size, maxBytes));
}

std::string FolderNotFile() {
    return Tr("it is a folder, not a file");
}

namespace {

std::string Base36(unsigned long long value) {
    std::string digits;
    do {
        digits += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
        value /= 36;
    } while (value != 0);
    return digits;
}

} // namespace

// A short name for a temporary file beside the one written, that no other writer in this process or
// another one picks. It does not grow with the file's name, so a name of 255 bytes can still be written.
std::filesystem::path TemporaryIn(const std::filesystem::path& folder, unsigned long long process) {
    static std::atomic<unsigned> counter{0};
    return folder / (".zp-" + Base36(process) + "-" + Base36(counter++) + ".tmp");
}

std::optional<unsigned long long> ProcessOfTemporaryName(std::string_view name, std::string_view suffix) {
    constexpr std::string_view prefix = ".zp-";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 13) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        if (k != dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
            return std::nullopt;
        }
    }
    // Base36 writes the lowest digit first.
    unsigned long long process = 0;
    for (std::size_t k = dash; k-- > 0;) {
        const char c = name[k];
        process = process * 36 + static_cast<unsigned long long>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return process;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace fileio

void RemoveLeftTemporaryFiles(const std::filesystem::path& folder) {
    // A staging folder of this process holds no other process's files: listing it before each of
    // thousands of files an import writes would cost a pass over all the earlier ones.
    if (fileio::ProcessOfTemporaryName(PathUtf8(folder.filename()), fileio::StagingFolderSuffix) ==
        CurrentProcessId()) {
        return;
    }
    Result<std::vector<std::filesystem::path>> names = ListFolder(folder);
    if (!names) {
        return; // the write that follows says what is wrong with the folder
    }
    for (const std::filesystem::path& name : names.value()) {
        const std::optional<unsigned long long> process =
            fileio::ProcessOfTemporaryName(PathUtf8(name), ".tmp");
        std::error_code error;
        if (process && *process != CurrentProcessId() && !ProcessIsRunning(*process) &&
            std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name, error))) {
            std::filesystem::remove(folder / name, error);
        }
    }
}

std::string DisplayPath(const std::filesystem::path& path) {
    std::string text = "\"";
    text += QuoteForMessage(PathUtf8(path), std::string::npos);
    text += '"';
    return text;
}

} // namespace zevo
