/*
 * Checks the file layer on real files in a temporary folder: reading with a size limit, listing,
 * path checks, display of names, and above all WriteFileAtomically. Tests on the Replace fixture
 * run twice, once for each kind of temporary file, and compare the target's bytes and the folder's
 * entry count to show that a write either took effect whole or changed nothing. Failures are
 * checked by the path and the reason in their message. The larger part is split by platform, with
 * links, modes, pipes and limits on POSIX systems, and long paths, attributes and devices on
 * Windows. Some tests change state of the whole process, such as the umask or a resource limit,
 * and restore it before they assert.
 */
#include "files/FileIO.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/GroupFixtures.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::TempDir;
using fixtures::WriteBytes;

// Counts hidden names too, so a forgotten temporary file shows up in the total. It does not
// descend: a subfolder counts as one entry.
std::size_t EntryCount(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// Looks for both parts anywhere in the message, so the wording around them may change. The path is
// compared in its quoted display form, not as raw bytes.
void ExpectMessage(const Error& error, const fs::path& file, const std::string& reason) {
    EXPECT_NE(error.message.find(DisplayPath(file)), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(reason), std::string::npos) << error.message;
}

// Every way of replacing a file runs each test: the unnamed temporary file where the system has one, and
// the named one of other systems.
class Replace : public ::testing::TestWithParam<bool> {
protected:
    // The choice outlasts a single test, so TearDown sets it back to true for the tests that do
    // not use this fixture.
    void SetUp() override { UseUnnamedTemporaryFiles(GetParam()); }
    void TearDown() override { UseUnnamedTemporaryFiles(true); }
};
INSTANTIATE_TEST_SUITE_P(TemporaryFiles, Replace, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST(DisplayPath, QuotesAndHidesControlCharacters) {
    EXPECT_EQ(DisplayPath(PathFromUtf8("/data/Группа 1/aPair.cry")), "\"/data/Группа 1/aPair.cry\"");
    // The newline becomes a question mark, which keeps a message on one line whatever the file is
    // called.
    EXPECT_EQ(DisplayPath("/x/a\nb"), "\"/x/a?b\"");
}

TEST(ReadWholeFile, ReadsEveryByte) {
    TempDir dir;
    // The explicit length is needed because the text holds a NUL, at which the one-argument
    // constructor would stop. With it the string has 7 bytes, including the carriage return and a
    // byte that is not valid UTF-8.
    const std::string bytes = std::string("a\r\nb\0c\xff", 7);
    WriteBytes(dir / "f", bytes);
    // The limit is inclusive: 7 bytes pass a limit of 7, and below an empty file passes a limit of
    // 0.
    const Result<std::string> read = ReadWholeFile(dir / "f", 7);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), bytes);
    EXPECT_EQ(ReadWholeFile(dir / "f", 100).value(), bytes);
    WriteBytes(dir / "empty", "");
    EXPECT_EQ(ReadWholeFile(dir / "empty", 0).value(), "");
}

TEST_P(Replace, CreatesAndReplacesLeavingNothingBeside) {
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomically(dir / "out.cry", "first").ok());
    EXPECT_EQ(ReadBytes(dir / "out.cry"), "first");
    ASSERT_TRUE(WriteFileAtomically(dir / "out.cry", "second, longer").ok());
    EXPECT_EQ(ReadBytes(dir / "out.cry"), "second, longer");
    ASSERT_TRUE(WriteFileAtomically(dir / "out.cry", "").ok());
    EXPECT_EQ(ReadBytes(dir / "out.cry"), "");
    // The temporary name does not grow with the file's, so the longest name a folder takes works.
    const std::string longName = std::string(246, 'n') + "Pair.cry";
    // 246 and 8 characters make 254 bytes, and common file systems allow 255. A temporary name
    // made by adding a suffix such as ".tmp" to this one would be refused.
    ASSERT_TRUE(WriteFileAtomically(dir / longName, "long").ok());
    ASSERT_TRUE(WriteFileAtomically(dir / longName, "longer").ok());
    EXPECT_EQ(ReadBytes(dir / longName), "longer");
    // Only out.cry and the long name may remain after the five writes.
    EXPECT_EQ(EntryCount(dir.path()), 2u);
}

// Writers that all find the name free: the first links its file there, the others replace it.
TEST_P(Replace, ManyWritersToANewNameAllSucceed) {
    TempDir dir;
    for (int name = 0; name < 10; ++name) {
        const fs::path file = dir / ("new-" + std::to_string(name));
        // The threads take these counters by reference, so they must outlive the joins below. The
        // index w is captured by value because the loop goes on changing it.
        std::atomic<int> ready{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < 20; ++w) {
            writers.emplace_back([&, w] {
                ++ready;
                // Each writer spins until all 20 have started, so that the writes overlap as much
                // as possible. Without this the first thread could finish before the last one
                // exists, and the race for the free name would not be tried.
                while (ready < 20) {
                }
                if (const Status written = WriteFileAtomically(file, "writer " + std::to_string(w));
                    !written) {
                    ++failed;
                    ADD_FAILURE() << written.error().message;
                }
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        EXPECT_EQ(failed, 0) << file;
        // Any of the 20 may come last, so only the common start of the text is checked; rfind with
        // position 0 matches at the beginning only.
        EXPECT_EQ(ReadBytes(file).rfind("writer ", 0), 0u);
    }
    // No temporary file of ours is left (Wine's ReplaceFileW leaves its own "rf….tmp" under contention).
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zp-")) << entry.path();
    }
}

// A process killed between naming its temporary file and moving it into place leaves the file; the next
// write into the folder removes it, and never a temporary file of a process that still runs.
TEST(WriteFileAtomically, RemovesTheTemporaryFilesOfProcessesThatNoLongerRun) {
    TempDir dir;
    WriteBytes(dir / ".zp-zzzzzz-0.tmp", "left by a killed process"); // 2176782335: no such process
    // Builds a name in the pattern of the temporary files, with this process's id in base 36,
    // lowest digit first. Id 1234 is 34 * 36 + 10, which gives "a" and then "y", so the name would
    // be ".zp-ay-7.tmp". The "zzzzzz" above reads the same in either order.
    const std::string mine = ".zp-" + [] {
        std::string digits;
        for (unsigned long long id = CurrentProcessId(); id != 0; id /= 36) {
            digits += "0123456789abcdefghijklmnopqrstuvwxyz"[id % 36]; // the lowest digit first
        }
        return digits;
    }() + "-7.tmp";
    WriteBytes(dir / mine, "this process's");
    // Has the prefix and the ending but no hyphen and number after the middle part, so the cleanup
    // must leave it alone.
    WriteBytes(dir / ".zp-other.tmp", "not a temporary name");
    // The write itself triggers the cleanup, so all three files have to be in place before it.
    ASSERT_TRUE(WriteFileAtomically(dir / "out", "x").ok());
    EXPECT_FALSE(fs::exists(dir / ".zp-zzzzzz-0.tmp"));
    EXPECT_TRUE(fs::exists(dir / mine));
    EXPECT_TRUE(fs::exists(dir / ".zp-other.tmp"));
}

TEST(CheckOutputIsNotInput, RefusesTheSameFileUnderAnyName) {
    TempDir dir;
    WriteBytes(dir / "aPair.cry", "answers");
    WriteBytes(dir / "bPair.cry", "answers");
    const std::vector<fs::path> inputs = {dir / "aPair.cry", dir / "bPair.cry"};
    const Status same = CheckOutputIsNotInput(dir / "bPair.cry", inputs);
    ASSERT_FALSE(same.ok());
    ExpectMessage(same.error(), dir / "bPair.cry", "being read");
    // The extra "." makes the path differ as text from the one in the list, so comparing strings
    // would miss the match.
    EXPECT_FALSE(CheckOutputIsNotInput(dir / "." / "aPair.cry", inputs).ok());
    // An output that does not exist yet cannot be one of the inputs. Once it exists, two lines
    // below, it is still accepted because it is a different file.
    EXPECT_TRUE(CheckOutputIsNotInput(dir / "report.txt", inputs).ok());
    WriteBytes(dir / "report.txt", "old report");
    EXPECT_TRUE(CheckOutputIsNotInput(dir / "report.txt", inputs).ok());
    EXPECT_TRUE(CheckOutputIsNotInput(dir / "aPair.cry", {}).ok());
#ifndef _WIN32
    // A symbolic link and a hard link lead to an input under a new name. Writing through either
    // would touch the answers being read, so both are refused.
    fs::create_symlink(dir / "aPair.cry", dir / "link");
    fs::create_hard_link(dir / "bPair.cry", dir / "hard");
    EXPECT_FALSE(CheckOutputIsNotInput(dir / "link", inputs).ok());
    EXPECT_FALSE(CheckOutputIsNotInput(dir / "hard", inputs).ok());
    // Reading and writing a device hurts nothing.
    const fs::path null = "/dev/null";
    // The span presents the single path as a list of one, which makes the output and the input the
    // same device.
    EXPECT_TRUE(CheckOutputIsNotInput(null, std::span(&null, 1)).ok());
#endif
}

TEST(ListFolder, ListsHiddenEntriesAndGivesTheReason) {
    TempDir dir;
    WriteBytes(dir / ".hidden", "");
    WriteBytes(dir / "aPair.cry", "");
    fs::create_directory(dir / "sub");
#ifdef _WIN32
    ::SetFileAttributesW((dir / "aPair.cry").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
#endif
    Result<std::vector<fs::path>> names = ListFolder(dir.path());
    ASSERT_TRUE(names.ok()) << names.error().message;
    // The order in which a folder is listed is unspecified, so the names are sorted before they
    // are compared.
    std::sort(names->begin(), names->end());
    // The entries are bare names relative to the listed folder; a caller has to join them to the
    // folder to open them.
    EXPECT_EQ(names.value(), (std::vector<fs::path>{".hidden", "aPair.cry", "sub"}));
    EXPECT_TRUE(ListFolder(dir / "sub").value().empty());

    const Result<std::vector<fs::path>> missing = ListFolder(dir / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("Cannot list the folder " + DisplayPath(dir / "missing")),
              std::string::npos)
        << missing.error().message;
    // An existing path that is not a folder gets its own reason, distinct from that of a missing
    // one.
    const Result<std::vector<fs::path>> file = ListFolder(dir / "aPair.cry");
    ASSERT_FALSE(file.ok());
    ExpectMessage(file.error(), dir / "aPair.cry", "not a folder");
}

#ifndef _WIN32

TEST(PathUtf8, ReadsNamesThatAreNotUtf8AsWindows1251) {
    struct Case {
        std::string native;
        std::string utf8;
    };
    // The native strings are the bytes as they lie on disk. In the second case 0xC3 could open a
    // two-byte UTF-8 sequence, but 0xF0 cannot continue one, so the name is read as Windows-1251.
    const Case cases[] = {
        {"/data/Группа/aPair.cry", "/data/Группа/aPair.cry"},
        {"/data/\xc3\xf0\xf3\xef\xef\xe0/aPair.cry", "/data/Группа/aPair.cry"},
        // Each name on its own: a UTF-8 folder above a Windows-1251 one keeps its letters.
        {"/home/Документы/\xce\xf6\xe5\xed\xea\xe0 1", "/home/Документы/Оценка 1"},
        {"\xc0\xe1\xe2\xe3\xe4\xe5\xb8", "Абвгдеё"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtf8(c.native), c.utf8);
    }
    // Both steps apply to one name: the byte that is not UTF-8 is first converted to a letter, and
    // the control character is then replaced by a question mark.
    EXPECT_EQ(DisplayPath("/x/\xcf\x01"), "\"/x/П?\"");

    // A group folder unpacked from a Windows archive, found by listing its parent.
    TempDir dir;
    // The literal is split before the "1" because a hex escape takes every hex digit that follows
    // it; joined, the last escape would swallow that digit.
    fs::create_directory(dir / "\xc3\xf0\xf3\xef\xef\xe0 \xb9"
                               "1");
    const Result<std::vector<fs::path>> names = ListFolder(dir.path());
    ASSERT_TRUE(names.ok());
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(PathUtf8(names->front()), "Группа №1");
    // Joining to the folder must not change how the name is read, since each component is judged
    // separately.
    EXPECT_EQ(PathUtf8(dir / names->front()), PathUtf8(dir.path()) + "/Группа №1");
}

TEST(ReadWholeFile, RefusesWhatIsNoReadableFileOfTheRightSize) {
    TempDir dir;
    WriteBytes(dir / "big", std::string(101, 'a'));
    fs::create_directory(dir / "folder");
    ::mkfifo((dir / "pipe").c_str(), 0600);
    // Grows the file to 10 * 1024 * 1024 = 10485760 bytes, the number expected in the message,
    // without writing them out. resize_file needs an existing file, hence the small write above.
    fs::resize_file(dir / "big", 10 * 1024 * 1024);
    // The link points to itself, so following it never ends and the system reports too many
    // levels.
    fs::create_symlink("loop", dir / "loop");

    struct Case {
        fs::path path;
        const char* reason;
    };
    // A plain open of the pipe for reading would wait for a writer, and /dev/zero has no end, so
    // both must be refused without being read. The name of 300 characters passes the usual limit
    // of 255.
    const Case cases[] = {
        {dir / "missing", "No such file"},
        {dir / "folder", "folder"},
        {dir / "pipe", "not a regular file"},
        {dir / "big", "too large (10485760 bytes; at most 100)"},
        {"/dev/zero", "not a regular file"},
        {dir / "loop", "Too many levels of symbolic links"},
        {dir / std::string(300, 'x'), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<std::string> read = ReadWholeFile(c.path, 100);
        ASSERT_FALSE(read.ok());
        ExpectMessage(read.error(), c.path, c.reason);
    }
}

TEST(CheckPathExists, GivesTheSystemsReason) {
    TempDir dir;
    WriteBytes(dir / "file", "x");
    fs::create_directories(dir / "locked" / "inside");
    fs::create_symlink("loop", dir / "loop");
    // The check follows links, so a link to nothing is reported just like a missing path.
    fs::create_symlink("nowhere", dir / "dangling");
    EXPECT_TRUE(CheckPathExists(dir / "file").ok());
    EXPECT_TRUE(CheckPathExists(dir / "locked").ok());

    struct Case {
        fs::path path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {dir / "missing", "no such file or folder"},
        {dir / "dangling", "no such file or folder"},
        {dir / "loop", "Too many levels of symbolic links"},
        {dir / std::string(300, 'x'), "File name too long"},
        {dir / "file" / "aPair.cry", "Not a directory"},
    };
    // Permissions are withdrawn only after the successful checks above. Without the search
    // permission on "locked", nothing below it can be looked up.
    fs::permissions(dir / "locked", fs::perms::none);
    // Root passes permission checks, so the case would not fail there.
    if (::geteuid() != 0) {
        cases.push_back({dir / "locked" / "inside", "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Status exists = CheckPathExists(c.path);
        ASSERT_FALSE(exists.ok());
        ExpectMessage(exists.error(), c.path, c.reason);
    }
    // Gives the access back, as an ordinary user could otherwise neither list nor delete what lies
    // inside.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(ListFolder, GivesTheReasonItCannotList) {
    TempDir dir;
    fs::create_symlink("loop", dir / "loop");
    const Result<std::vector<fs::path>> loop = ListFolder(dir / "loop");
    ASSERT_FALSE(loop.ok());
    ExpectMessage(loop.error(), dir / "loop", "Too many levels of symbolic links");
    if (::geteuid() != 0) {
        fs::create_directory(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::none);
        const Result<std::vector<fs::path>> locked = ListFolder(dir / "locked");
        ASSERT_FALSE(locked.ok());
        ExpectMessage(locked.error(), dir / "locked", "Permission denied");
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
}

TEST_P(Replace, KeepsPermissionBitsButNotSetUidAndSetGid) {
    TempDir dir;
    WriteBytes(dir / "tool", "old");
    struct Case {
        mode_t before;
        mode_t after;
    };
    // Set-uid (04000) and set-gid (02000) are dropped while the sticky bit (01000) stays: 06755
    // becomes 0755, and 01604 is kept whole.
    for (const Case c : {Case{0640, 0640}, Case{06755, 0755}, Case{02775, 0775}, Case{01604, 01604}}) {
        ::chmod((dir / "tool").c_str(), c.before);
        ASSERT_TRUE(WriteFileAtomically(dir / "tool", "new").ok());
        struct stat info {};
        ::stat((dir / "tool").c_str(), &info);
        // The mask removes the file type, which st_mode holds in its higher bits.
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
    }
    // A new file gets the usual mode under the umask, whatever the temporary file had.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(dir / "new", "x").ok());
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "new").permissions(), static_cast<fs::perms>(0644));
}

TEST_P(Replace, ReplacesTheFinalTargetOfASymlinkAndRefusesWhatIsNoFile) {
    TempDir dir;
    WriteBytes(dir / "target.txt", "old");
    fs::create_directory(dir / "folder");
    fs::create_symlink("target.txt", dir / "link");
    // This target is absolute, while the others are relative and resolve against the folder that
    // holds the link; the write has to follow both kinds.
    fs::create_symlink(dir / "link", dir / "link-to-link");
    fs::create_symlink("folder", dir / "link-to-folder");
    // The target is missing but its folder exists, so a write through this link creates the file.
    // The next link has no folder to create it in and is refused.
    fs::create_symlink("folder/new.txt", dir / "dangling");
    fs::create_symlink("gone/new.txt", dir / "dangling-into-nothing");

    ASSERT_TRUE(WriteFileAtomically(dir / "link", "through the link").ok());
    // is_symlink looks at the link itself, so this fails if the write put a regular file in the
    // link's place.
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadBytes(dir / "target.txt"), "through the link");
    ASSERT_TRUE(WriteFileAtomically(dir / "link-to-link", "two links").ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-link") && fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadBytes(dir / "target.txt"), "two links");
    ASSERT_TRUE(WriteFileAtomically(dir / "dangling", "created").ok());
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(ReadBytes(dir / "folder" / "new.txt"), "created");

    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case refused[] = {
        {dir / "folder", "it is a folder, not a file"},
        {dir / "link-to-folder", "it is a folder, not a file"},
        {dir / "dangling-into-nothing", "No such file"},
        {dir / "target.txt" / "x", "Not a directory"},
        {dir / "missing" / "out.cry", "No such file"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        const Status written = WriteFileAtomically(c.path, "data");
        ASSERT_FALSE(written.ok());
        ExpectMessage(written.error(), c.path, c.reason);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // Seven entries are the target, the folder and the five links; "folder" gained only new.txt.
    EXPECT_EQ(EntryCount(dir.path()), 7u);
    EXPECT_EQ(EntryCount(dir / "folder"), 1u);
}

TEST(WriteFileAtomically, WritesIntoDevicesAndPipesWithoutReplacingThem) {
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomically("/dev/null", "nothing").ok());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A named pipe with a reader at the other end.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::string received;
    // Opening a pipe normally waits until the other end is opened too, so the reader needs a
    // thread of its own.
    std::thread reader([&] { received = ReadBytes(dir / "pipe"); });
    const Status piped = WriteFileAtomically(dir / "pipe", "through the pipe");
    // Joined before any assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the process. The join also makes "received" ready to read.
    reader.join();
    ASSERT_TRUE(piped.ok()) << piped.error().message;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));

    // Standard output by its name: the open descriptor is written, at its own position; the file it
    // leads to is neither replaced nor overwritten from the start.
    WriteBytes(dir / "log", "earlier lines\n");
    // Opened for appending, so the report must land after the earlier line. A replacement of the
    // file would lose that line.
    const int log = ::open((dir / "log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    const fs::path named = "/dev/fd/" + std::to_string(log);
    ASSERT_TRUE(WriteFileAtomically(named, "report\n").ok());
    ::close(log);
    EXPECT_EQ(ReadBytes(dir / "log"), "earlier lines\nreport\n");

    // Creating a device node needs privileges, so this part runs as root only.
    if (::geteuid() == 0) {
        // A device node of our own, the same device as /dev/null.
        ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
        fs::create_symlink("null", dir / "link-to-null");
        ASSERT_TRUE(WriteFileAtomically(dir / "null", "nothing").ok());
        ASSERT_TRUE(WriteFileAtomically(dir / "link-to-null", "nothing").ok());
        EXPECT_TRUE(fs::is_character_file(dir / "null"));
        EXPECT_TRUE(fs::is_symlink(dir / "link-to-null"));
    }
    // The pipe and the log make two entries; root adds the node and its link.
    EXPECT_EQ(EntryCount(dir.path()), ::geteuid() == 0 ? 4u : 2u);
}

// A file-size limit makes the write fail halfway, which binds root as well.
TEST_P(Replace, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
    TempDir dir;
    WriteBytes(dir / "G7.cry", "earlier content");
    // Comes before the limit is lowered: a write past RLIMIT_FSIZE raises SIGXFSZ, whose default
    // action ends the process.
    PrepareProcessForFileWrites();
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit changes. The hard one stays, which lets an ordinary user raise the soft
    // limit again. Of the 1000 bytes at most 8 fit.
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Both writes finish and the limit is restored before anything is asserted, so a failed check
    // cannot leave later tests with an 8-byte limit.
    const Status written = WriteFileAtomically(dir / "G7.cry", std::string(1000, 'p'));
    const Status created = WriteFileAtomically(dir / "new.cry", std::string(1000, 'p'));
    ::setrlimit(RLIMIT_FSIZE, &previous);

    ASSERT_FALSE(written.ok());
    ExpectMessage(written.error(), dir / "G7.cry", "File too large");
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(ReadBytes(dir / "G7.cry"), "earlier content");
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

// Without the signal ignored, the limit kills the process halfway: the write must see to it itself.
TEST(WriteFileAtomically, AFileSizeLimitGivesAMessageNotADeath) {
    TempDir dir;
    WriteBytes(dir / "G7.cry", "earlier content");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The limit and the signal's action belong to a process, so a child takes the risk and reports
    // its message through the pipe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        // A child inherits its parent's signal settings, so the default is set again here in case
        // an earlier test changed it.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const Status written = WriteFileAtomically(dir / "G7.cry", std::string(1000, 'p'));
        const std::string message = written.ok() ? std::string() : written.error().message;
        // The file-size limit does not apply to pipes, so the message gets through. Leaving by
        // _exit keeps the child from returning into the test run, and dir is destroyed in the
        // parent only. Status 0 means that the write was refused as expected.
        [[maybe_unused]] const ssize_t put = ::write(pipe[1], message.data(), message.size());
        ::_exit(written.ok() ? 1 : 0);
    }
    ::close(pipe[1]);
    std::string message;
    char buffer[512];
    // read returns 0 only when no write end is open, which is why the parent closes its own copy
    // first.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by SIGXFSZ has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(message.find("Cannot write " + DisplayPath(dir / "G7.cry") + ": File too large"),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadBytes(dir / "G7.cry"), "earlier content");
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST_P(Replace, AnUnwritableFolderLeavesTheEarlierFileIntact) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    TempDir dir;
    WriteBytes(dir / "G7.cry", "earlier content");
    // Without write permission on the folder no entry can be added or renamed. The file itself
    // stays writable, so overwriting it in place would succeed, and the test would notice.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const Status written = WriteFileAtomically(dir / "G7.cry", "new content");
    // Restored before the assertions, so that the folder can be cleaned up even when one of them
    // fails.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(written.ok());
    ExpectMessage(written.error(), dir / "G7.cry", "Permission denied");
    EXPECT_EQ(ReadBytes(dir / "G7.cry"), "earlier content");
}

#else // _WIN32

// Removes a tree whose paths are too long for the library's own removal.
void RemoveLongTree(const fs::path& folder) {
    // The prefix lifts the usual path length limit, but Windows then takes the path as it stands,
    // so it must be absolute and use backslashes.
    const std::wstring full = L"\\\\?\\" + fs::absolute(folder).make_preferred().native();
    // Contents go first, since RemoveDirectoryW takes only an empty folder.
    if (const Result<std::vector<fs::path>> names = ListFolder(folder)) {
        for (const fs::path& name : names.value()) {
            const std::wstring entry = full + L"\\" + name.native();
            if ((::GetFileAttributesW(entry.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveLongTree(folder / name);
            } else {
                ::DeleteFileW(entry.c_str());
            }
        }
    }
    ::RemoveDirectoryW(full.c_str());
}

TEST(WindowsFiles, LongPathsWorkEverywhere) {
    TempDir dir;
    // A destructor does the removal, so it also happens when an ASSERT returns early. Being
    // declared after dir, it runs before dir's own destructor.
    struct Cleanup {
        fs::path top;
        ~Cleanup() { RemoveLongTree(top); }
    } cleanup{dir / std::wstring(80, L'a')};
    fs::path folder = dir.path();
    for (int level = 0; level < 4; ++level) {
        // Four names of 80 characters and their separators add 324 characters to the temporary
        // folder's path, well past the classic limit of 260.
        folder /= std::wstring(80, static_cast<wchar_t>(L'a' + level));
    }
    ASSERT_GT(folder.native().size(), 300u);
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + fs::absolute(dir.path()).native()).c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    fs::path made = fs::absolute(dir.path());
    // CreateDirectoryW makes only the last component, so the levels are created one by one from
    // the top.
    for (int level = 0; level < 4; ++level) {
        made /= std::wstring(80, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + made.native()).c_str(), nullptr));
    }
    const fs::path file = folder / L"Группа Pair.cry";
    // The path is passed without the prefix, so the file functions have to cope with its length
    // themselves. The first write creates the file and the second replaces it.
    ASSERT_TRUE(WriteFileAtomically(file, "first").ok());
    const Status again = WriteFileAtomically(file, "second");
    ASSERT_TRUE(again.ok()) << again.error().message;
    const Result<std::string> read = ReadWholeFile(file, 100);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), "second");
    const Result<std::vector<fs::path>> names = ListFolder(folder);
    ASSERT_TRUE(names.ok()) << names.error().message;
    EXPECT_EQ(names.value(), std::vector<fs::path>{L"Группа Pair.cry"});
    EXPECT_TRUE(CheckPathExists(file).ok());
    EXPECT_EQ(PathUtf8(file.filename()), "Группа Pair.cry");
}

TEST(WindowsFiles, ReplaceKeepsAttributesAndWritesIntoDevices) {
    TempDir dir;
    WriteBytes(dir / "report.txt", "old");
    ::SetFileAttributesW((dir / "report.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(WriteFileAtomically(dir / "report.txt", "new").ok());
    EXPECT_EQ(ReadBytes(dir / "report.txt"), "new");
    // Wine keeps no attribute set on a file that took another's place; Windows does.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) {
        EXPECT_NE(::GetFileAttributesW((dir / "report.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
    EXPECT_EQ(EntryCount(dir.path()), 1u);

    const Status device = WriteFileAtomically("NUL", "nothing");
    EXPECT_TRUE(device.ok()) << device.error().message;
    // The device name with an extension and a folder before it must work as well, without leaving
    // an entry: the count below stays at one.
    EXPECT_TRUE(WriteFileAtomically(dir / "nul.txt", "nothing").ok());
    EXPECT_EQ(EntryCount(dir.path()), 1u);

    const Status folder = WriteFileAtomically(dir.path(), "data");
    ASSERT_FALSE(folder.ok());
    const Status missing = WriteFileAtomically(dir / "missing" / "out.cry", "data");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find(DisplayPath(dir / "missing" / "out.cry")), std::string::npos);
    const Status absent = CheckPathExists(dir / "missing");
    ASSERT_FALSE(absent.ok());
    EXPECT_NE(absent.error().message.find("no such file or folder"), std::string::npos);
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

#endif

} // namespace
} // namespace zevo
