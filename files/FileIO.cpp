#include "files/FileIO.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "core/Text.h"

#ifdef _WIN32
#include <fstream>
#include <iterator>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zevo {
namespace {

std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

Error CannotOpen(const std::filesystem::path& path, const std::string& reason) {
    return Error{"Cannot open " + DisplayPath(path) + ": " + reason + "."};
}

Error CannotRead(const std::filesystem::path& path, const std::string& reason) {
    return Error{"Cannot read " + DisplayPath(path) + ": " + reason + "."};
}

Error CannotWrite(const std::filesystem::path& path, const std::string& reason) {
    return Error{"Cannot write " + DisplayPath(path) + ": " + reason + "."};
}

Error TooLarge(const std::filesystem::path& path, unsigned long long size, std::size_t maxBytes) {
    return CannotRead(path, "the file is too large (" + std::to_string(size) + " bytes; at most " +
                                std::to_string(maxBytes) + ")");
}

// A name for the temporary file that no other writer in this process or another one picks.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path, int attempt) {
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const unsigned long process = 0;
#else
    const auto process = static_cast<unsigned long>(::getpid());
#endif
    std::filesystem::path name(".");
    name += path.filename().native();
    name +=
        ".tmp-" + std::to_string(process) + "-" + std::to_string(counter++) + "-" + std::to_string(attempt);
    return path.parent_path() / name;
}

} // namespace

std::string PathUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

std::string DisplayPath(const std::filesystem::path& path) {
    std::string text = "\"";
    text += QuoteForMessage(PathUtf8(path), std::string::npos);
    text += '"';
    return text;
}

#ifndef _WIN32

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so that a named pipe in place of a file cannot stall the open; the type check below
    // refuses it anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == EISDIR) {
            return CannotOpen(path, "it is a folder, not a file");
        }
        return CannotOpen(path, SystemReason(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return CannotOpen(path, SystemReason(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return CannotOpen(path, "it is a folder, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        return CannotOpen(path, "it is not a regular file");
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
        const ssize_t got = ::read(fd, bytes.data() + total, bytes.size() - total);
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
    if (!path.has_filename()) {
        return CannotWrite(path, "it names a folder, not a file");
    }
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = TemporaryBeside(path, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return CannotWrite(path, SystemReason(errno));
        }
    }
    if (fd < 0) {
        return CannotWrite(path, SystemReason(EEXIST));
    }

    auto fail = [&](int error) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        return CannotWrite(path, SystemReason(error));
    };

    // A file that is replaced keeps its permissions.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        written += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        return fail(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(errno);
    }

    // Make the rename itself durable; the data is already safe, so a failure here changes nothing.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

#else

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) {
        return CannotOpen(path, error.message());
    }
    if (std::filesystem::is_directory(status)) {
        return CannotOpen(path, "it is a folder, not a file");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return CannotOpen(path, "it is not a regular file");
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return CannotOpen(path, error.message());
    }
    if (size > maxBytes) {
        return TooLarge(path, size, maxBytes);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return CannotOpen(path, "the file cannot be opened");
    }
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto total = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
        return CannotRead(path, "the file cannot be read");
    }
    if (total > maxBytes) {
        return TooLarge(path, total, maxBytes);
    }
    bytes.resize(total);
    return bytes;
}

Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (!path.has_filename()) {
        return CannotWrite(path, "it names a folder, not a file");
    }
    const std::filesystem::path temporary = TemporaryBeside(path, 0);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return CannotWrite(path, "the file cannot be written");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return CannotWrite(path, error.message());
    }
    return {};
}

#endif

} // namespace zevo
