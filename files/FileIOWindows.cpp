/*
 * Carries out file work through the Win32 wide-character calls: bounded reads, folder listings,
 * replacing a file in one step and renaming folders. Paths pass through Win32Path on their way to
 * the system, and a failed call's GetLastError code is turned into the wording of the returned
 * error, so it has to be read before another call can change it. A write to an ordinary file fills
 * a temporary file beside the target, flushes and closes it, and only then gives it the target's
 * name. Device names skip that path and take the bytes directly.
 */
#include "files/FileIO.h"

#include <algorithm>
#include <random>
#include <system_error>

#include "core/Messages.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "files/FileIOInternal.h"

// After the project's headers: <windows.h> defines FormatMessage and others as macros.
#include <windows.h>

namespace zevo {

using namespace fileio;

// Windows has no unnamed files; the named temporary file beside the target is the only way.
void UseUnnamedTemporaryFiles(bool) {}

std::filesystem::path PathFromUtf8(std::string_view text) {
    // The char8_t string tells the library that the bytes are UTF-8; a plain char string would be
    // read in the process's code page, and names outside it would come out wrong.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

namespace {

// The system's own wording of an error, in the system's language.
std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the buffer, so it is freed with LocalFree below. Inserts are ignored
    // because some messages hold placeholders such as %1 and no arguments are passed for them.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Utf8FromWide(std::wstring_view(text, length)) : std::string();
    if (text != nullptr) {
        ::LocalFree(text);
    }
    // System messages usually end in a full stop and a line break, while the callers put the
    // reason inside a sentence of their own: "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() &&
           (reason.back() == '.' || reason.back() == ' ' || reason.back() == '\r' || reason.back() == '\n')) {
        reason.pop_back();
    }
    return reason.empty() ? Tr("error {0}", static_cast<unsigned long>(error)) : reason;
}

// Call this straight after the failing call, since any other system call in between may overwrite
// the code.
std::string LastReason() {
    return SystemReason(::GetLastError());
}

// The path as the wide-character calls take it: a long one in its "\\?\" form, which lifts the limit
// of 260 characters; with `absolute` always a full path (Wine's ReplaceFileW fails on relative ones).
std::wstring Win32Path(const std::filesystem::path& path, bool absolute = false) {
    std::wstring text = path.native();
    // The "\\?\" form turns off the system's own clean-up of paths, so forward slashes have to be
    // gone before the prefix is added.
    std::replace(text.begin(), text.end(), L'/', L'\\');
    if (text.rfind(L"\\\\?\\", 0) == 0 || text.rfind(L"\\\\.\\", 0) == 0 ||
        (!absolute && text.size() < 240)) {
        return text;
    }
    // Asked with no buffer, the call returns the size including the closing zero; the second call
    // returns the length without it. For "C:\a" that is 5 and then 4, hence the resize.
    const DWORD size = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return text;
    }
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
    full.resize(length);
    if (full.size() < 240) {
        return full;
    }
    // A network path needs its own prefix: "\\server\share\x" loses its two leading backslashes
    // and becomes "\\?\UNC\server\share\x".
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// Owns one handle and closes it once, which is why it cannot be copied. Empty means
// INVALID_HANDLE_VALUE, as CreateFileW returns on failure; calls that report failure with a null
// handle, such as OpenProcess, do not fit it.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) {
            ::CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

bool WriteAll(HANDLE handle, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // WriteFile counts in 32 bits, so larger data goes out in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data() + written, chunk, &put, nullptr)) {
            return false;
        }
        written += put;
    }
    return true;
}

// NUL, CON, COM1 and the other names that mean a device in every folder, with any extension.
bool IsDeviceName(const std::filesystem::path& path) {
    if (path.native().rfind(L"\\\\.\\", 0) == 0) {
        return true;
    }
    std::wstring stem = path.filename().native();
    // Everything from the first dot on is dropped, then trailing spaces: "nul.tar.gz" gives "nul"
    // and "Con .txt" gives "Con", and both are matched in capitals.
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') {
        stem.pop_back();
    }
    for (wchar_t& c : stem) {
        c = static_cast<wchar_t>(towupper(c));
    }
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
        stem == L"CONOUT$") {
        return true;
    }
    // Exactly one digit from 1 to 9 may follow, so COM1 is a device here while COM0 and COM10 are
    // ordinary file names.
    return stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

Status WriteIntoDevice(const std::filesystem::path& path, std::string_view bytes) {
    // OPEN_EXISTING keeps this from creating a file. There is no temporary file on this path, so
    // bytes the device took before an error stay written.
    Handle device(::CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device.valid()) {
        return CannotWrite(path, LastReason());
    }
    const DWORD type = ::GetFileType(device.get());
    // A disk file that opens under a device-like name is refused here, before a byte of it is
    // overwritten in place.
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        return CannotWrite(path, Tr("it is not a device"));
    }
    if (!WriteAll(device.get(), bytes)) {
        return CannotWrite(path, LastReason());
    }
    return {};
}

// The final target of a symbolic link or junction, which is the file that is replaced.
std::filesystem::path FinalTarget(const std::filesystem::path& path) {
    // No access rights are asked for, as only the name is wanted. The backup flag lets folders be
    // opened too, so a link to a folder resolves and the caller can refuse it.
    Handle file(::CreateFileW(Win32Path(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return path;
    }
    std::wstring target(32768, L'\0');
    const DWORD length =
        ::GetFinalPathNameByHandleW(file.get(), target.data(), static_cast<DWORD>(target.size()), 0);
    // A length that reaches the buffer's size is the size needed, not a result. On success the
    // path comes in "\\?\" form, which Win32Path passes on unchanged.
    if (length == 0 || length >= target.size()) {
        return path;
    }
    target.resize(length);
    return std::filesystem::path(target);
}

} // namespace

std::string PathUtf8(const std::filesystem::path& path) {
    // WideCharToMultiByte puts U+FFFD for a lone surrogate, which the library's own conversion throws on.
    return Utf8FromWide(path.native());
}

Status CheckPathExists(const std::filesystem::path& path) {
    if (::GetFileAttributesW(Win32Path(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    const DWORD error = ::GetLastError();
    // The first code means the last name is missing, the second that a folder on the way to it is.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return NoSuchPath(path);
    }
    return Error{Tr("{0}: {1}.", DisplayPath(path), SystemReason(error))};
}

// The empty file stays on disk after its handle is closed, which keeps the name taken; removing it
// is up to the caller. Gives nullopt when there is no temporary folder or no file could be made.
std::optional<std::filesystem::path> CreateNewTemporaryFile(std::string_view stem, std::string_view extension) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    // CREATE_NEW fails where anything has the name already. (Asking first whether the name is free
    // failed under Wine, whose status of a missing file is an error.)
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path candidate =
            folder / PathFromUtf8(std::string(stem) + "-" + std::to_string(random()) + std::to_string(random()) +
                                  std::string(extension));
        const HANDLE handle = ::CreateFileW(Win32Path(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            return candidate;
        }
        // Only a taken name is worth another try; a refusal such as missing rights would meet the
        // next name as well.
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Returns bare names without the folder, in the order the system gives them. An error partway
// discards what was collected, so a caller does not mistake a partial list for a full one.
Result<std::vector<std::filesystem::path>> ListFolder(const std::filesystem::path& folder) {
    const DWORD attributes = ::GetFileAttributesW(Win32Path(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return CannotList(folder, LastReason());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return CannotList(folder, Tr("it is not a folder"));
    }
    std::wstring pattern = Win32Path(folder / L"*");
    WIN32_FIND_DATAW found{};
    // Hidden and system entries are listed like any other.
    HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    std::vector<std::filesystem::path> names;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // The root of an empty drive has no "." or ".." entry, so finding nothing means an empty
        // folder here, not a failure.
        if (error == ERROR_FILE_NOT_FOUND) {
            return names;
        }
        return CannotList(folder, SystemReason(error));
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.emplace_back(std::wstring(name));
        }
    } while (::FindNextFileW(search, &found));
    // Read before FindClose, which may change it. Running out of entries is the normal end of the
    // loop.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        return CannotList(folder, SystemReason(error));
    }
    return names;
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const std::wstring name = Win32Path(path);
    // Opening a folder as a file fails with a plain "access denied", so folders are recognised
    // first. When the attributes cannot be read, the open below reports the reason.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return CannotOpen(path, FolderNotFile());
    }
    Handle file(::CreateFileW(name.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return CannotOpen(path, LastReason());
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return CannotOpen(path, Tr("it is not a regular file"));
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return CannotOpen(path, LastReason());
    }
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        return TooLarge(path, static_cast<unsigned long long>(size.QuadPart), maxBytes);
    }
    // The extra byte lets the end be found without growing the buffer: for 10 bytes the buffer is
    // 11, one read gets 10 and the next gets 0. It also gives an empty file room for a read.
    std::string bytes(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    const std::size_t cap = maxBytes == std::string::npos ? maxBytes : maxBytes + 1;
    std::size_t total = 0;
    while (total <= maxBytes) {
        if (total == bytes.size()) {
            // The file may grow while it is read, as sharing allows writers. With a limit of 10000
            // and a size of 3000 the buffer goes 3001, 6002, 10001. Comparing with half the cap
            // keeps the doubling from overflowing; the 4096 minimum may pass a small cap, which
            // the check after the loop catches.
            bytes.resize(bytes.size() > cap / 2 ? cap : std::max<std::size_t>(bytes.size() * 2, 4096));
        }
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - total, 1u << 30));
        if (!::ReadFile(file.get(), bytes.data() + total, chunk, &got, nullptr)) {
            return CannotRead(path, LastReason());
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    if (total > maxBytes) {
        return TooLarge(path, total, maxBytes);
    }
    bytes.resize(total);
    return bytes;
}

Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (!path.has_filename()) {
        return CannotWrite(path, Tr("it names a folder, not a file"));
    }
    if (IsDeviceName(path)) {
        return WriteIntoDevice(path, bytes);
    }
    std::filesystem::path target = path;
    DWORD attributes = ::GetFileAttributesW(Win32Path(path).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        // The attributes are those of the link itself, so the target's own are fetched once it is
        // resolved. Writing to the target keeps the link in place.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            target = FinalTarget(path);
            attributes = ::GetFileAttributesW(Win32Path(target).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return CannotWrite(path, FolderNotFile());
            }
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return CannotWrite(path, FolderNotFile());
        }
    } else {
        const DWORD error = ::GetLastError();
        // Only a free name in an existing folder goes on. A missing parent folder gives
        // ERROR_PATH_NOT_FOUND and ends here, before a temporary file is tried.
        if (error != ERROR_FILE_NOT_FOUND) {
            return CannotWrite(path, SystemReason(error));
        }
    }

    // The folder of the resolved target, not of the link, so that the final move stays within one
    // folder.
    const std::filesystem::path folder = FolderOf(target);
    RemoveLeftTemporaryFiles(folder);
    std::filesystem::path temporary;
    Handle file;
    for (int attempt = 0; !file.valid() && attempt < 100; ++attempt) {
        temporary = TemporaryIn(folder, ::GetCurrentProcessId());
        // CREATE_NEW never opens a file that is already there, and a share mode of 0 keeps others
        // out while the content is incomplete.
        file.Reset(::CreateFileW(Win32Path(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) {
            return CannotWrite(path, LastReason());
        }
    }
    if (!file.valid()) {
        return CannotWrite(path, SystemReason(ERROR_FILE_EXISTS));
    }
    const std::wstring temporaryName = Win32Path(temporary);
    // The handle is closed first, because a file opened without sharing cannot be deleted while it
    // is open. The error code arrives as an argument, taken before these calls can change it.
    auto fail = [&](DWORD error) {
        file.Reset();
        ::DeleteFileW(temporaryName.c_str());
        return CannotWrite(path, SystemReason(error));
    };
    // Flushed before the rename; otherwise a power loss could leave the target's name on content
    // that never reached the disk.
    if (!WriteAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) {
        return fail(::GetLastError());
    }
    // Must come before the replacement: the handle shares nothing, so the file could not be moved
    // while it is open.
    file.Reset();
    const std::wstring targetName = Win32Path(target);
    // ReplaceFileW keeps the old file's attributes, security and creation time; where it cannot work
    // (some network and FAT drives), a plain move over the old file is just as atomic.
    if (exists &&
        ::ReplaceFileW(targetName.c_str(), temporaryName.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
        return {};
    }
    // While another writer replaces the same file, Windows refuses the move ("access denied", a sharing
    // violation) for a moment: the plain move is tried again for up to about two seconds.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::MoveFileExW(temporaryName.c_str(), targetName.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
            break;
        }
        ::Sleep(10);
    }
    return fail(error);
}

// Compares volume serial number and file index instead of names, so another spelling, a hard link
// or a symbolic link to the same file is recognised. An output that does not exist yet passes, and
// an input that cannot be identified is skipped.
Status CheckOutputIsNotInput(const std::filesystem::path& output,
                             std::span<const std::filesystem::path> inputs) {
    auto identify = [](const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
        Handle file(::CreateFileW(Win32Path(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.valid() && ::GetFileType(file.get()) == FILE_TYPE_DISK &&
               ::GetFileInformationByHandle(file.get(), &info) &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    };
    BY_HANDLE_FILE_INFORMATION written{};
    if (!identify(output, written)) {
        return {};
    }
    for (const std::filesystem::path& input : inputs) {
        BY_HANDLE_FILE_INFORMATION read{};
        if (identify(input, read) && read.dwVolumeSerialNumber == written.dwVolumeSerialNumber &&
            read.nFileIndexHigh == written.nFileIndexHigh && read.nFileIndexLow == written.nFileIndexLow) {
            return CannotWrite(output, Tr("it is {0}, which is being read", DisplayPath(input)));
        }
    }
    return {};
}

unsigned long long CurrentProcessId() {
    return ::GetCurrentProcessId();
}

bool ProcessIsRunning(unsigned long long id) {
    // The id is cut to 32 bits below; without this check 4294967297 would be looked up as process
    // 1.
    if (id == 0 || id > 0xFFFFFFFFULL) {
        return false;
    }
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // An id that names no process is an invalid parameter; anything else (no access) is a process.
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD code = 0;
    // A process object can outlive its process while someone holds a handle to it, so opening it
    // is not proof enough. If the exit code cannot be read, the process counts as running.
    const bool running = ::GetExitCodeProcess(process, &code) == FALSE || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

Status RenameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows renames no folder over another: an empty one is removed first (and stays removed only
    // when the move then succeeds, else it is made again).
    std::error_code error;
    // symlink_status does not follow a symbolic link, so one that points to a folder is not
    // removed. RemoveDirectoryW refuses a folder with entries; the name then stays taken and the
    // move below fails.
    const bool replaced = std::filesystem::is_directory(std::filesystem::symlink_status(to, error)) &&
                          ::RemoveDirectoryW(Win32Path(to).c_str()) != FALSE;
    if (::MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(), MOVEFILE_WRITE_THROUGH) == FALSE) {
        // Saved before CreateDirectoryW, which may overwrite it.
        const DWORD reason = ::GetLastError();
        if (replaced) {
            ::CreateDirectoryW(Win32Path(to).c_str(), nullptr);
        }
        return CannotWrite(to, SystemReason(reason));
    }
    return {};
}

// Touches neither folder; the refusal is the whole result, so a caller needs another way to swap
// them.
Status ExchangeFolders(const std::filesystem::path&, const std::filesystem::path& b) {
    return CannotWrite(b, Tr("this system cannot swap two folders in one step"));
}

// Windows has no SIGXFSZ to ignore: a write that cannot go on fails with an error code, which
// WriteAll passes back as false.
void PrepareProcessForFileWrites() {}

} // namespace zevo
