#include "files/FileIO.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

using fixtures::ReadBytes;
using fixtures::TempDir;
using fixtures::WriteBytes;

std::size_t EntryCount(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

void ExpectNamesFile(const Error& error, const std::filesystem::path& file) {
    EXPECT_NE(error.message.find(DisplayPath(file)), std::string::npos) << error.message;
}

TEST(DisplayPath, QuotesAndHidesControlCharacters) {
    EXPECT_EQ(DisplayPath("/data/Группа 1/aPair.cry"), "\"/data/Группа 1/aPair.cry\"");
    EXPECT_EQ(DisplayPath("/x/a\nb"), "\"/x/a?b\"");
}

TEST(ReadWholeFile, ReadsEveryByte) {
    TempDir dir;
    const std::string bytes = std::string("a\r\nb\0c\xff", 7);
    WriteBytes(dir / "f", bytes);
    const Result<std::string> read = ReadWholeFile(dir / "f", 7);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), bytes);
    EXPECT_EQ(ReadWholeFile(dir / "f", 100).value(), bytes);
    WriteBytes(dir / "empty", "");
    EXPECT_EQ(ReadWholeFile(dir / "empty", 0).value(), "");
}

TEST(ReadWholeFile, RefusesWhatIsNoReadableFileOfTheRightSize) {
    TempDir dir;
    WriteBytes(dir / "big", std::string(101, 'a'));
    std::filesystem::create_directory(dir / "folder");
    ::mkfifo((dir / "pipe").c_str(), 0600);
    std::filesystem::resize_file(dir / "big", 10 * 1024 * 1024);

    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "missing", "No such file"},    {dir / "folder", "folder"},
        {dir / "pipe", "not a regular file"}, {dir / "big", "too large (10485760 bytes; at most 100)"},
        {"/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<std::string> read = ReadWholeFile(c.path, 100);
        ASSERT_FALSE(read.ok());
        ExpectNamesFile(read.error(), c.path);
        EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << read.error().message;
    }
}

TEST(WriteFileAtomically, CreatesAndReplacesLeavingNothingBeside) {
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomically(dir / "out.cry", "first").ok());
    EXPECT_EQ(ReadBytes(dir / "out.cry"), "first");
    ::chmod((dir / "out.cry").c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(dir / "out.cry", "second, longer").ok());
    EXPECT_EQ(ReadBytes(dir / "out.cry"), "second, longer");
    EXPECT_EQ(std::filesystem::status(dir / "out.cry").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(dir / "out.cry", "").ok());
    EXPECT_EQ(ReadBytes(dir / "out.cry"), "");
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(WriteFileAtomically, FailureNamesTheFileAndTheReason) {
    TempDir dir;
    WriteBytes(dir / "plain", "x");
    std::filesystem::create_directories(dir / "folder" / "inside");
    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "plain" / "out.cry", "Not a directory"},
        {dir / "missing" / "out.cry", "No such file"},
        {dir / "folder", "directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Status written = WriteFileAtomically(c.path, "data");
        ASSERT_FALSE(written.ok());
        ExpectNamesFile(written.error(), c.path);
        EXPECT_NE(written.error().message.find(c.reason), std::string::npos) << written.error().message;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder" / "inside"));
    EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheEarlierFileIntact) {
    TempDir dir;
    WriteBytes(dir / "G7.cry", "earlier content");
    // A file size limit makes the write itself fail halfway, which binds root as well.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const Status written = WriteFileAtomically(dir / "G7.cry", std::string(1000, 'p'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(written.ok());
    ExpectNamesFile(written.error(), dir / "G7.cry");
    EXPECT_EQ(ReadBytes(dir / "G7.cry"), "earlier content");
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(WriteFileAtomically, AnUnwritableFolderLeavesTheEarlierFileIntact) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    TempDir dir;
    WriteBytes(dir / "G7.cry", "earlier content");
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const Status written = WriteFileAtomically(dir / "G7.cry", "new content");
    ASSERT_FALSE(written.ok());
    ExpectNamesFile(written.error(), dir / "G7.cry");
    EXPECT_NE(written.error().message.find("Permission denied"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "G7.cry"), "earlier content");
}

} // namespace
} // namespace zevo
