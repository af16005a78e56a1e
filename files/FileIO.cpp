#include "files/FileIO.h"

#include <atomic>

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

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace fileio

std::string DisplayPath(const std::filesystem::path& path) {
    std::string text = "\"";
    text += QuoteForMessage(PathUtf8(path), std::string::npos);
    text += '"';
    return text;
}

} // namespace zevo
