/*
 * Checks how the program settles on its folders and how it finds a group given by name alone. The
 * tests supply an environment whose userFolders function calls ChooseUserFolders with temporary
 * places for the program and the documents, so no real user folder is touched. The flag passed to
 * that function decides whether folders may be created, and the tests follow it through --version,
 * --paths and the commands that read a group.
 */
#include "cli/Cli.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Takes the environment as a parameter, so one test can compare an environment with a userFolders
// function against a default one that has none.
Outcome Call(const CliEnvironment& environment, std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunZevoPair(args, environment, out, err);
    return {status, out.str(), err.str()};
}

// --paths and --version say which folders the rule chose; only --paths makes them.
TEST(Paths, ShowTheChosenFoldersAndWhy) {
    fixtures::TempDir dir;
    fs::create_directories(dir / "bin");
    CliEnvironment environment;
    // Optional, so that a function that was never called can be told from one called with false.
    std::optional<bool> madeAsked;
    // Captures by reference, so dir and madeAsked must outlive every call made with this
    // environment.
    environment.userFolders = [&](bool make) {
        madeAsked = make;
        return ChooseUserFolders({.programFolder = dir / "bin",
                                  .documentsFolder = dir / "Documents",
                                  .examplesFolder = {},
                                  .makeFolders = make});
    };
    const fs::path mine = dir / "Documents" / "ZEVO-Pair";

    const Outcome version = Call(environment, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The bin folder exists but lacks Groups, Data and Results, so the choice falls on the
    // documents folder, and the reason is printed with it.
    EXPECT_EQ(version.out, "zevo-pair 2.01\nFolders: the user's, in " + mine.string() +
                               " (Groups, Data or Results beside the program missing or not writable)\n");
    // --version must ask without permission to create, and the next check confirms that nothing
    // appeared on disk.
    EXPECT_EQ(madeAsked, false);
    EXPECT_FALSE(fs::exists(mine));

    const Outcome paths = Call(environment, {"--paths"});
    ASSERT_EQ(paths.status, 0) << paths.err;
    EXPECT_EQ(paths.out, "Groups   " + (mine / "Groups").string() + "\nData     " + (mine / "Data").string() +
                             "\nResults  " + (mine / "Results").string() + "\nFolders: the user's, in " +
                             mine.string() +
                             " (Groups, Data or Results beside the program missing or not writable)\n");
    EXPECT_TRUE(fs::is_directory(mine / "Results"));

    // With all three folders beside the program the choice changes, although the folders made
    // under Documents by the previous call still exist: the place beside the program comes first.
    for (const char* name : {"Groups", "Data", "Results"}) {
        fs::create_directory(dir / "bin" / name);
    }
    const Outcome portable = Call(environment, {"--paths"});
    EXPECT_EQ(portable.status, 0);
    EXPECT_NE(portable.out.find("Folders: beside the program, in " + (dir / "bin").string() + "\n"),
              std::string::npos)
        << portable.out;
}

TEST(Paths, RefusedWhenNoFolderCanBeMade) {
    fixtures::TempDir dir;
    // A regular file takes the place of the documents folder, so creating ZEVO-Pair beneath it
    // must fail.
    fixtures::WriteBytes(dir / "Documents", "a file where the folder belongs");
    CliEnvironment environment;
    environment.userFolders = [&](bool make) {
        return ChooseUserFolders({.programFolder = dir / "bin",
                                  .documentsFolder = dir / "Documents",
                                  .examplesFolder = {},
                                  .makeFolders = make});
    };
    const Outcome paths = Call(environment, {"--paths"});
    EXPECT_EQ(paths.status, 1);
    // No partial list may be printed when the folders cannot be made.
    EXPECT_EQ(paths.out, "");
    EXPECT_NE(paths.err.find((dir / "Documents" / "ZEVO-Pair").string()), std::string::npos) << paths.err;
    // The version still answers, naming the folder that would be used.
    EXPECT_EQ(Call(environment, {"--version"}).status, 0);
    // Without a userFolders function there is nothing to show: --paths is refused, while --version
    // prints its first line alone.
    EXPECT_EQ(Call(CliEnvironment{}, {"--paths"}).status, 1);
    EXPECT_EQ(Call(CliEnvironment{}, {"--version"}).out, "zevo-pair 2.01\n");
}

// A PATH that does not exist and holds no folder separator is a group of the folders in use: its group
// folder, else its group data file; the command says which it took. Otherwise all three places are named.
TEST(Paths, AGroupNameIsFoundInTheFoldersInUse) {
    fixtures::TempDir dir;
    CliEnvironment environment;
    environment.userFolders = [&](bool make) {
        return ChooseUserFolders({.programFolder = dir / "bin",
                                  .documentsFolder = dir / "Documents",
                                  .examplesFolder = fixtures::SourceDir() / "examples",
                                  .makeFolders = make});
    };
    const fs::path mine = dir / "Documents" / "ZEVO-Pair";
    const fs::path out = dir / "out";
    // The arguments of a call, the status expected, and a text that must appear among the errors
    // even when the call succeeds.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const std::string laptops = "using the group folder \"" + (mine / "Groups" / "Laptops").string() + "\"";
    const std::string data = "using the group data file \"" + (mine / "Data" / "Laptops.cry").string() + "\"";
    // The notice about the group taken goes to the error stream, so JSON on standard output stays
    // parseable. "Nowhere" is looked for in all three places, while "sub/Laptops" holds a
    // separator and is treated as a plain path.
    const Case cases[] = {
        {{"report", "Laptops", "--format", "json"}, 0, laptops},
        {{"chart", "Laptops", "--kind", "ranking", "--output", (out / "r.svg").string()}, 0, laptops},
        {{"export", "Laptops", "--output", (out / "l.csv").string()}, 0, laptops},
        {{"pack", "Laptops", "--output", (out / "l.cry").string()}, 0, laptops},
        {{"report", "Nowhere"},
         1,
         "\"Nowhere\": no such file or folder here, no group folder \"" +
             (mine / "Groups" / "Nowhere").string() + "\" and no group data file \"" +
             (mine / "Data" / "Nowhere.cry").string() + "\"."},
        {{"report", "sub/Laptops"}, 1, "no such file or folder"},
    };
    // Made by the test itself, since the cases write their files into it.
    fs::create_directories(out);
    for (const Case& c : cases) {
        const Outcome outcome = Call(environment, c.args);
        EXPECT_EQ(outcome.status, c.status) << c.args[0] << " " << c.args[1] << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    }
    // Without its group folder the name is the group data file; pack needs a folder and refuses it.
    fs::remove_all(mine / "Groups" / "Laptops");
    // The removed example folder must not be copied back by this call, or the name would lead to
    // the group folder again instead of the data file.
    const Outcome report = Call(environment, {"report", "Laptops", "--format", "json"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.err.find(data), std::string::npos) << report.err;
    EXPECT_EQ(Call(environment, {"pack", "Laptops", "--output", (out / "p.cry").string()}).status, 1);
}

} // namespace
} // namespace zevo
