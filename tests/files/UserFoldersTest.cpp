/*
 * Checks where a program keeps its Groups, Data and Results folders: beside itself when all three
 * are there and writable, otherwise in a ZEVO-Pair folder below Documents that is filled from
 * installed samples. The ChooseFolders tests pass in the source folders through UserFolderSources,
 * so the choice runs on a temporary tree. The TemporaryHome tests redirect HOME and go through the
 * real lookup instead. The remaining tests take single parts: the writability probe, the reading
 * of user-dirs.dirs and the paths derived from the program folder.
 */
#include "files/UserFolders.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::TempDir;
using fixtures::WriteBytes;

// A program folder, a Documents folder and an installed samples folder, all below one temporary folder.
class ChooseFolders : public testing::Test {
protected:
    // mine() is deliberately not made here, so finding it later proves that the code under test
    // created it. The two samples hold different text, which lets a test tell one copy from the
    // other.
    void SetUp() override {
        fs::create_directories(program());
        fs::create_directories(documents());
        fs::create_directories(examples() / "Groups" / "G7");
        fs::create_directories(examples() / "Data");
        WriteBytes(examples() / "Groups" / "G7" / "aPair.cry", "answers");
        WriteBytes(examples() / "Data" / "G7.cry", "group");
    }

    fs::path program() const { return dir_ / "opt" / "bin"; }
    fs::path documents() const { return dir_ / "home" / "Documents"; }
    fs::path examples() const { return dir_ / "opt" / "share" / "examples"; }
    fs::path mine() const { return documents() / "ZEVO-Pair"; }

    // create_directory makes one level only, so program() must exist before this is called. An
    // empty list leaves the program folder as it is.
    void MakeBeside(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            fs::create_directory(program() / name);
        }
    }

    // makeFolders and isWritableFolder keep their defaults. A test that needs other values changes
    // its own copy and calls ChooseUserFolders directly instead of Choose().
    UserFolderSources Sources() const {
        return UserFolderSources{
            .programFolder = program(), .documentsFolder = documents(), .examplesFolder = examples()};
    }

    Result<UserFolders> Choose() const { return ChooseUserFolders(Sources()); }

    TempDir dir_;
};

// Samples are installed here as well, but a complete portable layout must not lead to a copy of
// them: mine() may not even appear as an empty folder.
TEST_F(ChooseFolders, PortableLayoutBesideTheProgramWinsAndTouchesNothingElse) {
    MakeBeside({"Groups", "Data", "Results"});
    const Result<UserFolders> folders = Choose();
    ASSERT_TRUE(folders.ok()) << folders.error().message;
    EXPECT_FALSE(folders->perUser);
    EXPECT_EQ(folders->base, program());
    EXPECT_EQ(folders->Results(), program() / "Results");
    EXPECT_FALSE(fs::exists(mine()));
}

// After the first case, each one spoils a single folder of the three. One gap is enough to move
// all three to Documents, so base never mixes the two places.
TEST_F(ChooseFolders, MissingOrReadOnlyFolderBesideTheProgramGivesTheUserFolders) {
    struct Case {
        const char* name;
        // The list only refers to its elements. Brace initialisation keeps them alive as long as
        // the array of cases, so a Case must not be carried out of this function.
        std::initializer_list<const char*> beside;
        // The one folder the probe below reports as read-only; null leaves every answer to the
        // real probe.
        const char* readOnly;
    };
    const Case cases[] = {
        {"nothing beside", {}, nullptr},
        {"no Groups", {"Data", "Results"}, nullptr},
        {"no Data", {"Groups", "Results"}, nullptr},
        {"no Results", {"Groups", "Data"}, nullptr},
        {"Results read-only", {"Groups", "Data", "Results"}, "Results"},
        {"Groups read-only", {"Groups", "Data", "Results"}, "Groups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left folders beside the program and sample copies in mine(). Either
        // would falsify this case, as existing user folders are not filled again.
        fs::remove_all(program());
        fs::remove_all(mine());
        fs::create_directories(program());
        MakeBeside(c.beside);
        UserFolderSources sources = Sources();
        const fs::path readOnly = c.readOnly ? program() / c.readOnly : fs::path();
        // The refusal is simulated because real permissions would not stop a test run as root.
        // With a null readOnly the path is empty, equals no folder below program(), and the real
        // probe decides alone.
        sources.isWritableFolder = [&](const fs::path& folder) {
            return folder != readOnly && IsWritableFolder(folder);
        };
        const Result<UserFolders> folders = ChooseUserFolders(sources);
        ASSERT_TRUE(folders.ok()) << folders.error().message;
        EXPECT_TRUE(folders->perUser);
        EXPECT_EQ(folders->base, mine());
        // Reading the contents shows that the samples were copied from the nested folders, not
        // merely that the folders were made. Results has no sample and must start empty.
        EXPECT_EQ(ReadBytes(mine() / "Groups" / "G7" / "aPair.cry"), "answers");
        EXPECT_EQ(ReadBytes(mine() / "Data" / "G7.cry"), "group");
        EXPECT_TRUE(fs::is_directory(mine() / "Results"));
        EXPECT_TRUE(fs::is_empty(mine() / "Results"));
    }
}

TEST_F(ChooseFolders, AskingWithoutMakingLeavesTheDocumentsFolderAlone) {
    UserFolderSources sources = Sources();
    // The answer is still the folder that would be used, but neither it nor the sample copies may
    // exist afterwards.
    sources.makeFolders = false;
    const Result<UserFolders> folders = ChooseUserFolders(sources);
    ASSERT_TRUE(folders.ok()) << folders.error().message;
    EXPECT_TRUE(folders->perUser);
    EXPECT_EQ(folders->base, mine());
    EXPECT_FALSE(fs::exists(mine()));
}

TEST_F(ChooseFolders, ExistingUserFoldersAreKeptAsTheUserLeftThem) {
    // The first call makes the folders and copies the samples, so that there is something for the
    // user to change.
    ASSERT_TRUE(Choose().ok());
    // The user removed a sample group, replaced the sample data file and saved a report.
    fs::remove_all(mine() / "Groups" / "G7");
    WriteBytes(mine() / "Data" / "G7.cry", "edited");
    WriteBytes(mine() / "Results" / "G7 Pair.rtf", "report");

    const Result<UserFolders> again = Choose();
    ASSERT_TRUE(again.ok()) << again.error().message;
    // Whether to copy is decided by folder, not by file: Groups still exists, though empty, so its
    // missing sample stays away.
    EXPECT_TRUE(fs::is_empty(mine() / "Groups"));
    EXPECT_EQ(ReadBytes(mine() / "Data" / "G7.cry"), "edited");
    EXPECT_EQ(ReadBytes(mine() / "Results" / "G7 Pair.rtf"), "report");

    // A folder the user deleted as a whole comes back with the samples.
    fs::remove_all(mine() / "Groups");
    ASSERT_TRUE(Choose().ok());
    EXPECT_EQ(ReadBytes(mine() / "Groups" / "G7" / "aPair.cry"), "answers");
}

TEST_F(ChooseFolders, WithoutInstalledSamplesTheFoldersStartEmpty) {
    UserFolderSources sources = Sources();
    // A samples folder that does not exist is not an error; the three folders are made all the
    // same.
    sources.examplesFolder = dir_ / "nowhere";
    const Result<UserFolders> folders = ChooseUserFolders(sources);
    ASSERT_TRUE(folders.ok()) << folders.error().message;
    for (const fs::path& folder : {folders->Groups(), folders->Data(), folders->Results()}) {
        EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder)) << folder;
    }
}

#ifndef _WIN32
// A sample that cannot be copied (here: past a file-size limit, which even root cannot pass) is named.
TEST_F(ChooseFolders, ASampleThatCannotBeCopiedIsNamed) {
    // These 100 bytes exceed the 50-byte limit set in the child, while "answers" and "group" stay
    // below it, so this is the one sample whose copy fails.
    WriteBytes(examples() / "Groups" / "G7" / "bPair.cry", std::string(100, 'b'));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The limit holds for a whole process, and an unprivileged one cannot raise its hard limit
    // again. A child takes it to the grave, and the later tests keep their own limits.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Once ignored,
        // the write fails with an error that the code under test can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{50, 50};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const Result<UserFolders> folders = Choose();
        // An unexpected success sends an empty text, so the comparison in the parent fails.
        const std::string message = folders.ok() ? std::string() : folders.error().message;
        // The file-size limit does not apply to a pipe. The _exit that follows ends the child
        // without running destructors, so dir_ is left to the parent, and without going on to
        // further tests.
        [[maybe_unused]] const ssize_t put = ::write(pipe[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string message;
    char buffer[512];
    // read returns 0 only when every write end is closed, which is why the parent closes its own
    // first; otherwise this loop would wait forever. A message above 512 bytes arrives in several
    // rounds.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(message, "Cannot copy the sample " + DisplayPath(examples() / "Groups" / "G7" / "bPair.cry") +
                           " to " + DisplayPath(mine() / "Groups" / "G7" / "bPair.cry") +
                           ": File too large.");
}
#endif

TEST_F(ChooseFolders, RefusedWhenNoFolderCanBeUsed) {
    // A plain file holds the name, so the folder cannot be made, and the message must say which
    // path was in the way.
    WriteBytes(documents() / "ZEVO-Pair", "a file where the folder belongs");
    const Result<UserFolders> blocked = Choose();
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error().message.find(DisplayPath(mine())), std::string::npos)
        << blocked.error().message;

    // Now the base folder is fine and only one folder inside it is blocked, so the message must
    // name that inner path.
    fs::remove(documents() / "ZEVO-Pair");
    fs::create_directory(mine());
    WriteBytes(mine() / "Results", "a file where the folder belongs");
    const Result<UserFolders> noResults = Choose();
    ASSERT_FALSE(noResults.ok());
    EXPECT_NE(noResults.error().message.find(DisplayPath(mine() / "Results")), std::string::npos)
        << noResults.error().message;

    // Without a Documents folder there is no second choice, and program() holds none of the three
    // folders, so the message points there.
    UserFolderSources unknown = Sources();
    unknown.documentsFolder.clear();
    const Result<UserFolders> nowhere = ChooseUserFolders(unknown);
    ASSERT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().message.find(DisplayPath(program())), std::string::npos)
        << nowhere.error().message;
}

// A missing path and a plain file simply give false; neither counts as an error.
TEST(IsWritableFolder, OnlyFoldersThisProcessMayWriteIn) {
    TempDir dir;
    WriteBytes(dir / "file", "x");
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
    EXPECT_FALSE(IsWritableFolder(dir / "file"));
    if (::geteuid() != 0) { // permissions do not stop the superuser
        fs::create_directory(dir / "locked");
        // Reading and entering stay allowed, so a true answer here would mean that the probe
        // overlooks the write permission.
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(IsWritableFolder(dir / "locked"));
    }
}

// The XDG rule is the one outside Windows; there the known folder Documents holds.
#ifndef _WIN32
TEST(XdgDocumentsFolder, FollowsTheUserDirsFile) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // user-dirs.dirs; nullopt: none
        const char* expected;            // below the temporary folder ("H" is HOME)
    };
    // An @ stands for the temporary folder, whose path is known only at run time. The lines that
    // cannot be used (relative, unclosed, or unquoted with a blank) count as absent and lead to
    // H/Documents.
    const Case cases[] = {
        {"no file", std::nullopt, "H/Documents"},
        {"below home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n",
         "H/Документы"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "H"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"@/shared/docs/\"\n", "@/shared/docs/"},
        {"escapes", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\$1\"\r\n", "H/My \"Docs\" $1"},
        {"comments and blanks", "# XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n\n  XDG_DOCUMENTS_DIR=\"$HOME/Docs\"  \n",
         "H/Docs"},
        {"last one holds", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "H/B"},
        {"relative value ignored", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "H/Documents"},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", "H/Docs"},
        {"unquoted with a blank ignored", "XDG_DOCUMENTS_DIR=$HOME/My Docs\n", "H/Documents"},
        {"unclosed quote ignored", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", "H/Documents"},
        {"other variable", "XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"\n", "H/Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string root = dir.path().string();
        fs::create_directories(dir / "H" / ".config");
        if (c.file) {
            std::string text = *c.file;
            // The search starts at the front each time, so the loop ends only if root itself
            // contains no @.
            for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
                text.replace(at, 1, root);
            }
            WriteBytes(dir / "H" / ".config" / "user-dirs.dirs", text);
        }
        std::string expected = c.expected;
        // "@/shared/docs/" becomes root + "/shared/docs/", while "H/Docs" becomes root +
        // "/H/Docs".
        expected = expected.starts_with("@") ? root + expected.substr(1) : root + "/" + expected;
        // The second argument is the value of XDG_CONFIG_HOME; without it the file is looked for
        // in .config below the home folder.
        const Result<fs::path> found = XdgDocumentsFolder((dir / "H").string(), std::nullopt);
        ASSERT_TRUE(found.ok()) << found.error().message;
        // Paths compare element by element, and a trailing slash counts as an empty last element
        // that lexically_normal keeps. The "absolute" case therefore expects the slash in the
        // result too.
        EXPECT_EQ(found.value(), fs::path(expected).lexically_normal());
    }
}

TEST(XdgDocumentsFolder, ConfigHomeAndHomeSettings) {
    TempDir dir;
    fs::create_directories(dir / "config");
    WriteBytes(dir / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    // $HOME in the file means the home passed in, not the folder the file lies in. H is never
    // created, so the result need not exist.
    EXPECT_EQ(XdgDocumentsFolder((dir / "H").string(), (dir / "config").string()).value(),
              dir / "H" / "Elsewhere");
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rule says.
    EXPECT_EQ(XdgDocumentsFolder((dir / "H").string(), "config").value(), dir / "H" / "Documents");
    // Unset, empty and relative homes are all refused, since none of them gives an absolute place
    // to start from.
    for (const std::optional<std::string>& home :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/home")}) {
        EXPECT_FALSE(XdgDocumentsFolder(home, std::nullopt).ok());
    }
}

// The running test program stands in for an installed one: no Groups beside it, no samples installed.
class TemporaryHome : public testing::Test {
protected:
    // The environment belongs to the whole process, so the old values are saved before they are
    // overwritten. XDG_CONFIG_HOME is removed because it would lead the lookup to the real user's
    // settings.
    void SetUp() override {
        Save("HOME", home_);
        Save("XDG_CONFIG_HOME", configHome_);
        ::setenv("HOME", dir_.path().string().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so the later tests find
    // the old environment again.
    void TearDown() override {
        Restore("HOME", home_);
        Restore("XDG_CONFIG_HOME", configHome_);
    }

private:
    // nullopt records that the variable was unset, which differs from set but empty, and Restore
    // keeps that difference. The text is copied because a later setenv may invalidate the pointer
    // from getenv.
    static void Save(const char* name, std::optional<std::string>& saved) {
        if (const char* value = std::getenv(name)) {
            saved = value;
        }
    }
    static void Restore(const char* name, const std::optional<std::string>& saved) {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

protected:
    // This folder is HOME itself, so Documents lies directly below it.
    TempDir dir_;
    std::optional<std::string> home_;
    std::optional<std::string> configHome_;
};

TEST_F(TemporaryHome, TheProgramWithoutFoldersBesideItUsesTheUsersDocuments) {
    // A Groups folder beside the test program could let the portable layout win, and the checks
    // below would then mean nothing.
    ASSERT_FALSE(fs::exists(RunningProgramFolder() / "Groups"));
    // The temporary home has no user-dirs.dirs, so the default name applies.
    EXPECT_EQ(DocumentsFolderOfUser().value(), dir_ / "Documents");
    const Result<UserFolders> folders = UserFoldersOfThisProgram();
    ASSERT_TRUE(folders.ok()) << folders.error().message;
    EXPECT_TRUE(folders->perUser);
    EXPECT_EQ(folders->base, dir_ / "Documents" / "ZEVO-Pair");
    EXPECT_TRUE(fs::is_directory(dir_ / "Documents" / "ZEVO-Pair" / "Results"));

    // The window passes the Documents folder its toolkit knows.
    const Result<UserFolders> given = UserFoldersOfThisProgram(dir_ / "Dokumente");
    ASSERT_TRUE(given.ok()) << given.error().message;
    EXPECT_EQ(given->base, dir_ / "Dokumente" / "ZEVO-Pair");
}
#else
// The path depends on the account that runs the test, so only its being absolute is checked.
TEST(DocumentsFolderOfUser, IsTheKnownFolder) {
    const Result<fs::path> documents = DocumentsFolderOfUser();
    ASSERT_TRUE(documents.ok()) << documents.error().message;
    EXPECT_TRUE(documents->is_absolute()) << documents.value();
}
#endif

TEST(RunningProgramFolder, IsTheTestProgramsFolder) {
    const fs::path folder = RunningProgramFolder();
    // Tied to the name of the test executable: renaming it means changing this line.
    EXPECT_TRUE(fs::exists(folder / "files_tests") || fs::exists(folder / "files_tests.exe")) << folder;
    // Both folders are found from the parent of the program folder, here /usr, and neither has to
    // exist.
    EXPECT_EQ(InstalledExamplesFolder("/usr/bin"), fs::path("/usr/share/zevo-pair/examples"));
    EXPECT_EQ(InstalledHelpersFolder("/usr/bin"), fs::path("/usr/libexec/zevo-pair"));
}

} // namespace
} // namespace zevo
