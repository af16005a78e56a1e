#include "files/FileIO.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Messages.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "files/FileIOInternal.h"

namespace zevo {

using namespace fileio;

namespace {

std::atomic<bool> unnamedTemporaryFiles{true};

} // namespace

void UseUnnamedTemporaryFiles(bool use) {
    unnamedTemporaryFiles = use;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(text);
}

namespace {

std::string SystemReason(int error) {
    return SystemErrorText(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now, with the error a close can report (a delayed write error on some file systems).
    int Close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name, or -1. Reopening
// those names would start at the beginning of whatever they point to (a log opened for appending would
// be overwritten), and replacing their target would cut the shell's redirection off.
int OpenDescriptorNamed(const std::filesystem::path& path) {
    const std::string text = path.lexically_normal().string();
    if (text == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (text == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) {
            const std::string number = text.substr(prefix.size());
            if (number.size() <= 9 &&
                std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return std::atoi(number.c_str());
            }
        }
    }
    return -1;
}

Status WriteIntoDescriptor(const std::filesystem::path& path, int fd, std::string_view bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return CannotWrite(path, SystemReason(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return CannotWrite(path, FolderNotFile());
    }
    if (const int error = WriteAll(fd, bytes); error != 0) {
        return CannotWrite(path, SystemReason(error));
    }
    return {};
}

// A character device or a named pipe takes the bytes as they come; opening a pipe waits for a reader,
// as the shell's redirection does.
Status WriteIntoDevice(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        return CannotWrite(path, SystemReason(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return CannotWrite(path, SystemReason(errno));
    }
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        return CannotWrite(path, Tr("it changed while it was being opened"));
    }
    if (const int error = WriteAll(fd.get(), bytes); error != 0) {
        return CannotWrite(path, SystemReason(error));
    }
    if (const int error = fd.Close(); error != 0) {
        return CannotWrite(path, SystemReason(error));
    }
    return {};
}

// The final name that a chain of symlinks ending in nothing points to; or `path` itself when nothing
// is there. 0 in `error` on success.
std::filesystem::path MissingTargetOf(const std::filesystem::path& path, int& error) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            error = errno == ENOENT ? 0 : errno;
            return current;
        }
        if (!S_ISLNK(info.st_mode)) {
            // Something appeared since: the caller's check runs again on it.
            error = EAGAIN;
            return current;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            error = errno;
            return current;
        }
        target.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = ELOOP;
    return current;
}

// Blocks the signals a user or the system sends to stop a program (not SIGKILL, which nothing can) for
// the two calls that give the unnamed file a temporary name and move it over the old file.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
            sigaddset(&held, signal);
        }
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// Gives the unnamed file `fd` the name `name`; 0 or the errno.
int LinkUnnamed(int fd, const std::filesystem::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    // Without /proc, only a process that may read any folder can link by descriptor.
#ifdef AT_EMPTY_PATH
    if (error == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
#endif
    return error;
}

// Writes, syncs and gives the file its mode; 0 or the errno.
int FillTemporary(int fd, std::string_view bytes, const struct stat* existing) {
    // The permission bits stay; set-uid and set-gid would give a program written over its old self the
    // old owner's rights, so they are dropped.
    if (existing != nullptr && ::fchmod(fd, existing->st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0) {
        return errno;
    }
    if (const int error = WriteAll(fd, bytes); error != 0) {
        return error;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; the data is already safe, so a failure here changes nothing.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames `from` to `to`; with `onlyIfNew` never over anything that appeared at `to` since it was found
// missing (a pipe or a device must not be replaced by a file). 0 or -1 with errno set.
int MoveOver(const std::filesystem::path& from, const std::filesystem::path& to, bool onlyIfNew) {
#ifdef RENAME_NOREPLACE
    if (onlyIfNew) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return -1;
        }
    }
#endif
    return ::rename(from.c_str(), to.c_str());
}

// Replaces (or creates) the regular file `target`; messages name `shown`, the path the caller gave. A new
// file that another writer created first sets `raced` and is left to the caller's next round, which
// replaces what is there now when it is a regular file.
Status ReplaceRegularFile(const std::filesystem::path& shown, const std::filesystem::path& target,
                          std::string_view bytes, const struct stat* existing, bool& raced) {
    const std::filesystem::path folder = FolderOf(target);
    const auto process = static_cast<unsigned long long>(::getpid());
    RemoveLeftTemporaryFiles(folder);
#ifdef O_TMPFILE
    if (unnamedTemporaryFiles) {
        FileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return CannotWrite(shown, SystemReason(errno));
        }
        if (fd.get() >= 0) {
            if (const int error = FillTemporary(fd.get(), bytes, existing); error != 0) {
                return CannotWrite(shown, SystemReason(error));
            }
            // A new file gets its name in one step, and never over something that appeared meanwhile.
            int error = existing == nullptr ? LinkUnnamed(fd.get(), target) : 0;
            if (existing == nullptr && error == EEXIST) {
                raced = true;
                return {};
            }
            if (existing != nullptr) {
                error = EEXIST;
                const SignalsHeld held;
                std::filesystem::path temporary;
                for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                    temporary = TemporaryIn(folder, process);
                    error = LinkUnnamed(fd.get(), temporary);
                }
                if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
                    error = errno;
                    ::unlink(temporary.c_str());
                }
            }
            if (error != 0) {
                return CannotWrite(shown, SystemReason(error));
            }
            fd.Reset();
            SyncFolder(folder);
            return {};
        }
    }
#endif
    std::filesystem::path temporary;
    FileDescriptor fd;
    for (int attempt = 0; fd.get() < 0 && attempt < 100; ++attempt) {
        temporary = TemporaryIn(folder, process);
        fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno != EEXIST) {
            return CannotWrite(shown, SystemReason(errno));
        }
    }
    if (fd.get() < 0) {
        return CannotWrite(shown, SystemReason(EEXIST));
    }
    int error = FillTemporary(fd.get(), bytes, existing);
    if (const int closed = fd.Close(); error == 0) {
        error = closed;
    }
    if (error == 0 && MoveOver(temporary, target, existing == nullptr) != 0) {
        error = errno;
        if (existing == nullptr && error == EEXIST) {
            ::unlink(temporary.c_str());
            raced = true;
            return {};
        }
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return CannotWrite(shown, SystemReason(error));
    }
    SyncFolder(folder);
    return {};
}

} // namespace

std::string PathUtf8(const std::filesystem::path& path) {
    const std::string& native = path.native();
    if (IsValidUtf8(native)) {
        return native;
    }
    std::string text;
    text.reserve(native.size() * 2);
    std::size_t start = 0;
    while (start <= native.size()) {
        const std::size_t end = std::min(native.find('/', start), native.size());
        const std::string_view name(native.data() + start, end - start);
        text += IsValidUtf8(name) ? std::string(name) : Windows1251ToUtf8(name);
        if (end < native.size()) {
            text += '/';
        }
        start = end + 1;
    }
    return text;
}

Status CheckPathExists(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return {};
    }
    if (errno == ENOENT) {
        return NoSuchPath(path);
    }
    return Error{Tr("{0}: {1}.", DisplayPath(path), SystemReason(errno))};
}

std::optional<std::filesystem::path> CreateNewTemporaryFile(std::string_view stem, std::string_view extension) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    std::string pattern = PathUtf8(folder / PathFromUtf8(std::string(stem) + "-XXXXXX" + std::string(extension)));
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return PathFromUtf8(pattern);
}

Result<std::vector<std::filesystem::path>> ListFolder(const std::filesystem::path& folder) {
    DIR* stream = ::opendir(folder.c_str());
    if (stream == nullptr) {
        return CannotList(folder, errno == ENOTDIR ? Tr("it is not a folder") : SystemReason(errno));
    }
    std::vector<std::filesystem::path> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        return CannotList(folder, SystemReason(error));
    }
    return names;
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so that a named pipe in place of a file cannot stall the open; the type check below
    // refuses it anyway.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        return CannotOpen(path, error == EISDIR ? FolderNotFile() : SystemReason(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return CannotOpen(path, SystemReason(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return CannotOpen(path, FolderNotFile());
    }
    if (!S_ISREG(info.st_mode)) {
        return CannotOpen(path, Tr("it is not a regular file"));
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return TooLarge(path, static_cast<unsigned long long>(info.st_size), maxBytes);
    }

    // Read one byte more than allowed, so a file that grew since the size check is still refused.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const std::size_t cap = maxBytes == std::string::npos ? maxBytes : maxBytes + 1;
    std::size_t total = 0;
    while (total <= maxBytes) {
        if (total == bytes.size()) {
            bytes.resize(bytes.size() > cap / 2 ? cap : std::max<std::size_t>(bytes.size() * 2, 4096));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + total, bytes.size() - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return CannotRead(path, SystemReason(errno));
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    if (total > maxBytes) {
        return TooLarge(path, total, maxBytes);
    }
    bytes.resize(total);
    return bytes;
}

Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    PrepareProcessForFileWrites();
    if (!path.has_filename()) {
        return CannotWrite(path, Tr("it names a folder, not a file"));
    }
    if (const int fd = OpenDescriptorNamed(path); fd >= 0) {
        return WriteIntoDescriptor(path, fd, bytes);
    }
    bool raced = false;
    for (int round = 0; round < 4; ++round, raced = false) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                return CannotWrite(path, FolderNotFile());
            }
            if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
                return WriteIntoDevice(path, bytes);
            }
            if (!S_ISREG(info.st_mode)) {
                return CannotWrite(path, S_ISBLK(info.st_mode) ? Tr("it is a block device, not a file")
                                                               : Tr("it is not a regular file"));
            }
            struct stat link {};
            if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                char* resolved = ::realpath(path.c_str(), nullptr);
                if (resolved == nullptr) {
                    return CannotWrite(path, SystemReason(errno));
                }
                const std::filesystem::path target(resolved);
                std::free(resolved);
                return ReplaceRegularFile(path, target, bytes, &info, raced);
            }
            return ReplaceRegularFile(path, path, bytes, &info, raced);
        }
        if (errno != ENOENT) {
            return CannotWrite(path, SystemReason(errno));
        }
        // Nothing there, or a dangling symlink, whose target is created.
        int error = 0;
        const std::filesystem::path target = MissingTargetOf(path, error);
        if (error == EAGAIN) {
            continue;
        }
        if (error != 0) {
            return CannotWrite(path, SystemReason(error));
        }
        Status created = ReplaceRegularFile(path, target, bytes, nullptr, raced);
        if (!raced) {
            return created;
        }
    }
    return CannotWrite(path, Tr("it changed while it was being written"));
}

Status CheckOutputIsNotInput(const std::filesystem::path& output,
                             std::span<const std::filesystem::path> inputs) {
    struct stat written {};
    if (::stat(output.c_str(), &written) != 0 || !S_ISREG(written.st_mode)) {
        return {};
    }
    for (const std::filesystem::path& input : inputs) {
        struct stat read {};
        if (::stat(input.c_str(), &read) == 0 && read.st_dev == written.st_dev &&
            read.st_ino == written.st_ino) {
            return CannotWrite(output, Tr("it is {0}, which is being read", DisplayPath(input)));
        }
    }
    return {};
}

unsigned long long CurrentProcessId() {
    return static_cast<unsigned long long>(::getpid());
}

bool ProcessIsRunning(unsigned long long id) {
    if (id == 0 || id > static_cast<unsigned long long>(INT_MAX)) {
        return false;
    }
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

Status RenameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    // rename() replaces an empty folder and refuses one with entries; a missing name must not be taken
    // by anything else meanwhile.
    if (MoveOver(from, to, !std::filesystem::exists(std::filesystem::symlink_status(to))) != 0) {
        return CannotWrite(to, SystemReason(errno));
    }
    SyncFolder(FolderOf(to));
    return {};
}

Status ExchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        SyncFolder(FolderOf(b));
        return {};
    }
    return CannotWrite(b, SystemReason(errno));
#else
    return CannotWrite(b, SystemReason(ENOSYS));
#endif
}

void PrepareProcessForFileWrites() {
    // Only the default action, which kills; a handler the program set stays.
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
}

} // namespace zevo
