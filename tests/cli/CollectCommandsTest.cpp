#include "cli/CollectCommands.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/Cli.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::WriteBytes;

class CollectCommands : public testing::Test {
protected:
    std::string Report(const fs::path& path) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunZevoPair({"report", path.string()}, environment_, out, err), 0) << err.str();
        return out.str();
    }

    CliEnvironment environment_{std::nullopt, "ru_RU",
                                std::chrono::system_clock::time_point(std::chrono::seconds(1797900000))};
    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices("ru_RU");
    CipherKey key_;
    fixtures::TempDir dir_;
};

TEST_F(CollectCommands, ExportThenImportGivesTheSameReport) {
    for (const char* sample : {"Groups/Energy15", "Groups/Кофейня", "Data/Кофейня.cry"}) {
        const fs::path source = fixtures::SourceDir() / "examples" / fs::path(sample);
        const fs::path csv = dir_ / "judgements.csv";
        std::ostringstream err;
        ASSERT_EQ(RunExportCommand(source.string(), csv.string(), key_, *locale_, err), 0) << err.str();
        // A folder of the group's code, so that the reports' headers agree.
        const fs::path group = dir_ / sample / source.stem();
        ASSERT_EQ(RunImportCommand(csv.string(), group.string(), key_, *locale_, err), 0) << err.str();
        EXPECT_EQ(Report(group), Report(source)) << sample;
    }
}

TEST_F(CollectCommands, RefusalsExitWithOneAndWriteNothing) {
    const fs::path csv = dir_ / "j.csv";
    WriteBytes(csv, "expert,code,date,first,second,winner\nA,1,,X,Y,Z\n");
    std::ostringstream err;
    EXPECT_EQ(RunImportCommand(csv.string(), (dir_ / "G").string(), key_, *locale_, err), 1);
    EXPECT_EQ(err.str(), "zevo-pair: " + ("\"" + csv.string() + "\"") +
                             ", line 2, column \"winner\": \"Z\" is neither \"X\" nor \"Y\".\n");
    EXPECT_FALSE(fs::exists(dir_ / "G"));

    WriteBytes(dir_ / "out.csv", "old");
    std::ostringstream exportErr;
    EXPECT_EQ(
        RunExportCommand((dir_ / "missing").string(), (dir_ / "out.csv").string(), key_, *locale_, exportErr),
        1);
    EXPECT_NE(exportErr.str().find("no such file or folder"), std::string::npos) << exportErr.str();
    EXPECT_EQ(ReadBytes(dir_ / "out.csv"), "old");
}

} // namespace
} // namespace zevo
