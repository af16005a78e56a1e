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
    std::optional<bool> madeAsked;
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
    EXPECT_EQ(version.out, "zevo-pair 2.01\nFolders: the user's, in " + mine.string() +
                               " (Groups, Data or Results beside the program missing or not writable)\n");
    EXPECT_EQ(madeAsked, false);
    EXPECT_FALSE(fs::exists(mine));

    const Outcome paths = Call(environment, {"--paths"});
    ASSERT_EQ(paths.status, 0) << paths.err;
    EXPECT_EQ(paths.out, "Groups   " + (mine / "Groups").string() + "\nData     " + (mine / "Data").string() +
                             "\nResults  " + (mine / "Results").string() + "\nFolders: the user's, in " +
                             mine.string() +
                             " (Groups, Data or Results beside the program missing or not writable)\n");
    EXPECT_TRUE(fs::is_directory(mine / "Results"));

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
    EXPECT_EQ(paths.out, "");
    EXPECT_NE(paths.err.find((dir / "Documents" / "ZEVO-Pair").string()), std::string::npos) << paths.err;
    // The version still answers, naming the folder that would be used.
    EXPECT_EQ(Call(environment, {"--version"}).status, 0);
    EXPECT_EQ(Call(CliEnvironment{}, {"--paths"}).status, 1);
    EXPECT_EQ(Call(CliEnvironment{}, {"--version"}).out, "zevo-pair 2.01\n");
}

} // namespace
} // namespace zevo
