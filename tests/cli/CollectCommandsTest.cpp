/*
 * Checks that judgements survive the way from a group to a CSV file and back, by running export
 * and import through RunZevoPair in a temporary folder. The round trip is judged by the reports:
 * the imported group must print the same text as its source. The other tests cover input that is
 * refused with status 1 without touching existing files, and wrong calls that end with status 2.
 */
#include "cli/CollectCommands.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/Cli.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"
#include "files/LineBuffer.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::WriteBytes;

// What one call returned, copied out of the streams so that the outcomes of several runs can be
// compared.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class CollectCommands : public testing::Test {
protected:
    Outcome Run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunZevoPair(args, environment_, out, err);
        return {status, out.str(), err.str()};
    }

    // The time is fixed because the reports of the source and the imported group are compared in
    // full, date included.
    CliEnvironment environment_{std::nullopt, "ru_RU",
                                std::chrono::system_clock::time_point(std::chrono::seconds(1797900000))};
    fixtures::TempDir dir_;
};

TEST_F(CollectCommands, ExportThenImportGivesTheSameReport) {
    // Two group folders and one group data file, so export is tried on both kinds of input and on
    // Cyrillic names.
    for (const char* sample : {"Groups/Energy15", "Groups/Кофейня", "Data/Кофейня.cry"}) {
        const fs::path source = fixtures::SourceDir() / "examples" / PathFromUtf8(sample);
        const fs::path csv = dir_ / "judgements.csv";
        const Outcome exported = Run({"export", PathUtf8(source), "--output", PathUtf8(csv)});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The file opens with the three-byte UTF-8 mark EF BB BF and uses CR LF, even in its
        // header line.
        EXPECT_TRUE(ReadBytes(csv).starts_with("\xEF\xBB\xBF"
                                               "expert,code,date,first,second,winner\r\n"));
        // A folder of the group's code, so that the reports' headers agree.
        const fs::path group = dir_ / PathFromUtf8(sample) / source.stem();
        // Import must create the folder together with its missing parents. Keeping the sample's
        // path in it separates the two samples that share the stem Кофейня.
        const Outcome imported = Run({"import", PathUtf8(csv), "--output-dir", PathUtf8(group)});
        ASSERT_EQ(imported.status, 0) << imported.err;
        const Outcome original = Run({"report", PathUtf8(source)});
        const Outcome back = Run({"report", PathUtf8(group)});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, original.out) << sample;
    }
}

TEST_F(CollectCommands, RefusalsExitWithOneAndWriteNothing) {
    const fs::path csv = dir_ / "j.csv";
    WriteBytes(csv, "expert,code,date,first,second,winner\nA,1,,X,Y,Z\n");
    const Outcome refused = Run({"import", csv.string(), "--output-dir", (dir_ / "G").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "zevo-pair: \"" + csv.string() +
                               "\", line 2, column \"winner\": \"Z\" is neither \"X\" nor \"Y\" nor a tie "
                               "(\"=\", \"ничья\" or \"tie\").\n");
    EXPECT_FALSE(fs::exists(dir_ / "G"));

    // Old content shows whether export opens its output before it knows that the source exists.
    WriteBytes(dir_ / "out.csv", "old");
    const Outcome missing =
        Run({"export", (dir_ / "missing").string(), "--output", (dir_ / "out.csv").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such file or folder"), std::string::npos) << missing.err;
    EXPECT_EQ(ReadBytes(dir_ / "out.csv"), "old");
}

// A group data file holds any names; the export refuses those an import could not give back.
TEST_F(CollectCommands, ExportRefusesAGroupThatImportWouldNotGiveBack) {
    // The contents of a group data file, and the part of the error that must name the offending
    // entries.
    struct Case {
        std::vector<std::string> objects;
        std::vector<ExpertRow> rows;
        std::string message;
    };
    // Two valid experts for the cases in which the objects are at fault. Three objects make three
    // pairs, so each answer has three characters.
    const std::vector<ExpertRow> two = {{"Иванов", 1, "", "101"}, {"Петров", 1, "", "001"}};
    // Object names are compared without regard to case, Cyrillic letters included: "Кофе" and
    // "кофе" collide, and the message quotes the later spelling. Experts collide when both name
    // and code agree.
    const std::vector<Case> cases = {
        {{"A", "B", "A"}, two, "objects 1 and 3 are both named \"A\" (or differ in case only)"},
        {{"Кофе", "B", "кофе"}, two, "objects 1 and 3 are both named \"кофе\" (or differ in case only)"},
        {{"A", "", "C"}, two, "object 2 has an empty name"},
        {{"A", "B", "C"}, {{"Иванов", 1, "", "101"}, {"", 1, "", "001"}}, "expert 2 has an empty name"},
        {{"A", "B", "C"},
         {{"Иванов", 1, "", "101"}, {"Иванов", 1, "", "001"}},
         "experts 1 and 2 are both \"Иванов\" with code 1"},
    };
    // The default key matches environment_, which has no key setting, so export can read the files
    // written here.
    const CipherKey key;
    for (const Case& c : cases) {
        const fs::path data = dir_ / "g.cry";
        LineBuffer buffer;
        // Saving must succeed, which proves that the data file itself accepts these names and that
        // the later refusal is export's own.
        ASSERT_TRUE(SaveGroupDataFile(buffer, data, key, c.rows, c.objects).ok());
        WriteBytes(dir_ / "out.csv", "old");
        const Outcome exported = Run({"export", PathUtf8(data), "--output", PathUtf8(dir_ / "out.csv")});
        EXPECT_EQ(exported.status, 1) << c.message;
        EXPECT_NE(exported.err.find(c.message), std::string::npos) << exported.err;
        EXPECT_EQ(ReadBytes(dir_ / "out.csv"), "old");
    }
}

TEST_F(CollectCommands, UsageErrorsExitWithTwo) {
    // None of these files exists, yet the status is 2 and not 1: the arguments are checked before
    // any path is opened.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import", "a.csv"},
             {"import", "--output-dir", "G"},
             {"export", "G"},
             {"export", "G", "--output-dir", "x"},
             {"export", "G", "--output", "x.csv", "--separator", "|"},
             {"export", "G", "--output", "x.csv", "--encoding", "latin1"}}) {
        EXPECT_EQ(Run(args).status, 2) << args.size();
    }
    const Outcome help = Run({"--help"});
    // The same command appears twice in the help, in the synopsis with the program name and in the
    // list of commands without it; both are checked.
    EXPECT_NE(help.out.find("  zevo-pair import FILE.csv --output-dir GROUP_FOLDER\n"), std::string::npos);
    EXPECT_NE(help.out.find(
                  "  zevo-pair export PATH --output FILE.csv [--separator ';'] [--encoding windows-1251]\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("  import FILE.csv --output-dir GROUP_FOLDER\n"), std::string::npos);
}

} // namespace
} // namespace zevo
