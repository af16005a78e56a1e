/*
 * Runs the whole command line in process and checks what a caller would see. The tests build small
 * groups of enciphered answer files in temporary folders, hand an argument list to RunZevoPair
 * together with an environment and two string streams, and then look at the exit status, both
 * texts and the files left on disk. Status 0 stands for success, 1 for input or output that was
 * refused, and 2 for a wrong call or key setting. The environment is a member of the fixture, so a
 * test that needs another key or a terminal must change it before the call. Many checks compare
 * two runs with each other instead of with stored text, which works because the time is fixed.
 */
#include "cli/Cli.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "core/Windows1251.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::AnswerFile;
using fixtures::ReadBytes;
using fixtures::WriteAnswerFile;
using fixtures::WriteBytes;

// A fixed moment, because the report heading carries a date. Tests that compare the text of two
// runs would otherwise depend on the clock.
const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

// The exit status and the complete text of both streams of one call, copied out so that several
// outcomes can be compared side by side.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// GoogleTest constructs a new fixture object for each test, so a changed environment_ or a spoiled
// group in dir_ does not carry over to the next one.
class CliTest : public testing::Test {
protected:
    // Reads environment_ at the moment of the call: a key or terminal flag set earlier in the test
    // applies to this run and the later ones. The arguments start with the command, without a
    // program name.
    Outcome Run(std::vector<std::string> args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunZevoPair(args, environment_, out, err);
        return {status, out.str(), err.str()};
    }

    // A group of three experts judging four objects.
    fs::path MakeGroup() { return MakeGroupIn(dir_.path()); }
    // Static, with the base folder as a parameter, so that a test can have a second group with the
    // same code elsewhere. Four objects make 4 * 3 / 2 = 6 pairs, hence the answers of six
    // characters. The Cyrillic names take the text through the encoding conversions as well.
    static fs::path MakeGroupIn(const fs::path& base) {
        // The folder name serves as the group's code: it appears in the report heading and in the
        // names of files written with --output-dir.
        const fs::path folder = base / "G7";
        fs::create_directories(folder);
        const std::vector<std::string> objects = {"Альфа", "Beta", "Gamma", "Delta"};
        WriteAnswerFile(folder / "aPair.cry", AnswerFile("Иванов", objects, "111111"));
        WriteAnswerFile(folder / "bPair.cry", AnswerFile("Petrov", objects, "110100"));
        WriteAnswerFile(folder / "cPair.cry", AnswerFile("Sidorov", objects, "011011"));
        return folder;
    }

    // No key setting is given, so the runs use the same default key as the fixture files. The
    // Russian headings expected below belong to runs with ru_RU.
    CliEnvironment environment_{std::nullopt, "ru_RU", kWhen};
    fixtures::TempDir dir_;
};

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const fs::path group = MakeGroup();
    // The relative paths and numbers matter here. 0.99 and 3.01 lie just outside the accepted
    // outlier range. Two groups, or --jobs, are refused without --output-dir, and --output cannot
    // be combined with it. In the last case "--" ends the options, so "--output" and "a" count as
    // two more paths, three in all, again without --output-dir.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"analyse", group.string()},
        {"report"},
        {"report", group.string(), group.string()},
        {"report", group.string(), "--colour"},
        {"report", group.string(), "--output"},
        {"report", group.string(), "--outlier", "abc"},
        {"report", group.string(), "--outlier", "0.99"},
        {"report", group.string(), "--outlier", "3.01"},
        {"report", group.string(), "--outlier", "1,,5"},
        {"report", group.string(), "--output", "a", "--output", "b"},
        {"pack", group.string()},
        {"decipher", "x", "--outlier", "2"},
        {"report", group.string(), "--format", "xml"},
        {"report", group.string(), "--jobs", "2"},
        {"report", group.string(), "--output-dir", "d", "--output", "a"},
        {"report", group.string(), "--output-dir", "d", "--jobs", "0"},
        {"report", group.string(), "--output-dir", "d", "--jobs", "many"},
        {"report", group.string(), "--", "--output", "a"},
    };
    for (const auto& args : cases) {
        // A wrong call must leave standard output empty, so that a script reading it never takes
        // the usage text for a result.
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2) << testing::PrintToString(args);
        EXPECT_NE(o.err.find("Usage:"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "a"));
    // The name is relative, so it is looked up in the working directory, where a folder made by
    // one of the --output-dir cases would have appeared.
    EXPECT_FALSE(fs::exists("d"));
}

// A usage error says what is wrong with the argument given.
TEST_F(CliTest, UsageErrorsNameWhatIsWrong) {
    const fs::path group = MakeGroup();
    // Pairs the arguments with the exact beginning of the error text. An empty value must be
    // reported alike whether it comes as a separate argument or after "=". In the last case the
    // line feed inside "x\ny" is shown as "?", which keeps the message on one line.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"chart", group.string(), "--kind", "", "--output", "x.svg"},
         "zevo-pair: the value of --kind is empty\n"},
        {{"chart", group.string(), "--kind=", "--output", "x.svg"},
         "zevo-pair: the value of --kind is empty\n"},
        {{"report", group.string(), "--output"}, "zevo-pair: --output needs a value\n"},
        {{"--version", "extra"}, "zevo-pair: --version takes nothing after it, not 'extra'\n"},
        {{"--help", "report"}, "zevo-pair: --help takes nothing after it, not 'report'\n"},
        {{"--paths", "x\ny"}, "zevo-pair: --paths takes nothing after it, not 'x?y'\n"},
    };
    for (const auto& [args, first] : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2) << testing::PrintToString(args);
        // Compares the beginning alone, since the usage text can follow the message.
        EXPECT_TRUE(o.err.starts_with(first)) << o.err;
    }
}

TEST_F(CliTest, DoubleDashEndsTheOptionsSoAPathMayBeginWithADash) {
    const fs::path group = MakeGroup();
    // The renamed folder has to be passed as a bare relative name: an absolute path would not
    // begin with a dash and would prove nothing.
    const fs::path dashed = dir_ / "-G7";
    fs::rename(group, dashed);
    // The working directory belongs to the whole process. It is restored before the first ASSERT,
    // because a failing ASSERT leaves the function at once and later tests would then run inside
    // this test's folder.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    const Outcome o = Run({"report", "--outlier", "2", "--", "-G7"});
    // Without "--" the same name is read as an unknown option, which is a usage error and not a
    // missing folder.
    const Outcome unended = Run({"report", "-G7"});
    fs::current_path(previous);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.starts_with("       Анализ парных сравнений для группы: -G7  Дата: ")) << o.out;
    EXPECT_EQ(unended.status, 2);
}

TEST_F(CliTest, ControlCharactersInAFolderNameAndTheFilesNeitherReachTheTerminalNorSplitALine) {
#ifdef _WIN32
    // Windows holds no control character in a file name: there only the files' own texts carry them.
    const fs::path folder = dir_ / "G7[31m";
    const char* const heading = "       Анализ парных сравнений для группы: G7[31m  Дата: ";
#else
    // Holds a line feed and an escape character. Both come out as one "?" in the heading, so
    // "G\n7\x1b[31m" becomes "G?7?[31m"; the printable rest of the escape sequence stays.
    const fs::path folder = dir_ / "G\n7\x1b[31m";
    const char* const heading = "       Анализ парных сравнений для группы: G?7?[31m  Дата: ";
#endif
    fs::create_directories(folder);
    // Three objects make three pairs, so the answers below have three characters. The control
    // characters now sit in object and expert names, which reach the report from inside the files
    // and not from the path.
    const std::vector<std::string> objects = {"A\x1b]0;x\x07", "B\x1b[1mB", "C"};
    WriteAnswerFile(folder / "aPair.cry", AnswerFile("Iva\x1b[2Jnov", objects, "110"));
    WriteAnswerFile(folder / "bPair.cry", AnswerFile("Petrov\x7f", objects, "011"));
    const Outcome screen = Run({"report", folder.string()});
    ASSERT_EQ(screen.status, 0) << screen.err;
    EXPECT_EQ(screen.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(screen.out.find('\x7f'), std::string::npos);
    EXPECT_TRUE(screen.out.starts_with(heading)) << screen.out;
    ASSERT_EQ(Run({"report", folder.string(), "--output", (dir_ / "r.rtf").string()}).status, 0);
    const std::string bytes = ReadBytes(dir_ / "r.rtf");
    std::size_t lines = 0;
    // Steps from one line feed to the next; the increment of at moves past the one just found.
    // Each must end a CR LF pair, and their number must equal that of the screen report, so a line
    // feed that slipped in from a name would show.
    for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; ++at, ++lines) {
        EXPECT_EQ(bytes[at - 1], '\r') << "a bare line feed at byte " << at;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count(screen.out.begin(), screen.out.end(), '\n')));
}

TEST_F(CliTest, ChartOfAGroupBelowACyrillicFolderIntoACyrillicFile) {
    // PathFromUtf8 and PathUtf8 are used instead of string(), whose narrow encoding on Windows
    // depends on the code page and may be unable to hold Cyrillic letters.
    const fs::path group = MakeGroupIn(dir_ / PathFromUtf8("Группы"));
    const fs::path svg = dir_ / PathFromUtf8("Рейтинг.svg");
    const Outcome o = Run({"chart", PathUtf8(group), "--kind", "ranking", "--output", PathUtf8(svg)});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(ReadBytes(svg).find("<svg"), std::string::npos);
}

TEST_F(CliTest, JsonGoesToStandardOutputOrAFileAlike) {
    const fs::path group = MakeGroup();
    const Outcome screen = Run({"report", group.string(), "--format", "json"});
    ASSERT_EQ(screen.status, 0) << screen.err;
    EXPECT_TRUE(screen.out.starts_with("{\n  \"format\": \"zevo-pair-results/1\",\n")) << screen.out;
    EXPECT_NE(screen.out.find("\"group\": \"G7\""), std::string::npos);
    EXPECT_NE(screen.out.find("\"name\": \"Иванов\""), std::string::npos);
    ASSERT_EQ(Run({"report", group.string(), "--format=json", "--output", (dir_ / "r.json").string()}).status,
              0);
    // JSON is written to the file byte for byte as on the screen, unlike the text report, which
    // changes its encoding and line ends when saved.
    EXPECT_EQ(ReadBytes(dir_ / "r.json"), screen.out);
    // Text is the default format, so naming it must change nothing.
    EXPECT_EQ(Run({"report", group.string(), "--format", "text"}).out, Run({"report", group.string()}).out);

    // Spoils the group for the rest of the test, so it has to come after the successful runs: five
    // answer characters where four objects need six.
    WriteAnswerFile(group / "dPair.cry", AnswerFile("Short", {"A", "B", "C", "D"}, "11111"));
    const Outcome refused =
        Run({"report", group.string(), "--format", "json", "--output", (dir_ / "x.json").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Short"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.json"));
    // A refused group must not leave the beginning of a JSON document on standard output.
    EXPECT_EQ(Run({"report", group.string(), "--format", "json"}).out, "");
}

TEST_F(CliTest, ManyGroupsGiveTheFilesOfSingleCalls) {
    fixtures::TempDir groups;
    // Starts with the command and then collects the group paths, so the groups are args[1] to
    // args[3]. The loop further down relies on this.
    std::vector<std::string> args = {"report"};
    for (const char* name : {"A1", "B2", "Группа"}) {
        const fs::path folder = groups / PathFromUtf8(name);
        fs::create_directories(folder);
        // A1 gets other answers than B2 and Группа, so a report written under the wrong one of
        // these names would differ from its single run.
        WriteAnswerFile(folder / "aPair.cry",
                        AnswerFile("Иванов", {"X", "Y", "Z"}, name[0] == 'A' ? "111" : "101"));
        WriteAnswerFile(folder / "bPair.cry", AnswerFile("Petrov", {"X", "Y", "Z"}, "011"));
        args.push_back(PathUtf8(folder));
    }
    // A fourth input that cannot be read. It must be counted and named in the errors, and turn the
    // status into 1, without stopping the three good groups.
    WriteBytes(groups / "data.cry", "not a group data file");
    for (const char* format : {"text", "json"}) {
        const fs::path out = dir_ / format;
        std::vector<std::string> many = args;
        // Two jobs for four groups let the work run in parallel, while the files must still equal
        // those of one call per group.
        many.insert(many.end(), {PathUtf8(groups / "data.cry"), "--output-dir", PathUtf8(out), "--format",
                                 format, "--jobs", "2"});
        const Outcome o = Run(many);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(o.out, "4 groups: 3 done, 1 refused\n");
        EXPECT_NE(o.err.find("data.cry"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\r'), std::string::npos) << "no progress bar off a terminal";
        // Starts at 1 to skip the command itself.
        for (std::size_t k = 1; k < args.size(); ++k) {
            const std::string code = PathUtf8(PathFromUtf8(args[k]).filename());
            // The same file is overwritten in each round, so it must be compared before the next
            // run.
            const fs::path single = dir_ / "single";
            ASSERT_EQ(Run({"report", args[k], "--format", format, "--output", PathUtf8(single)}).status, 0);
            // The name depends on the format: group A1 becomes "A1.json" or "A1 Pair.rtf".
            const std::string name = std::string(format) == "json" ? code + ".json" : code + " Pair.rtf";
            EXPECT_EQ(ReadBytes(out / PathFromUtf8(name)), ReadBytes(single)) << name;
        }
        // Exactly one file per good group: the refused input leaves nothing behind, nor does any
        // temporary file remain.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
    }
}

TEST_F(CliTest, ManyGroupsShowAProgressBarOnATerminalOnly) {
    const fs::path group = MakeGroup();
    fixtures::TempDir other;
    const fs::path second = other / "H8";
    // MakeGroupIn always names its folder G7. The second group is renamed because two groups with
    // one code cannot share an output folder.
    fs::rename(MakeGroupIn(other.path()), second);
    // Stands in for a real terminal: the streams here are string streams, so the environment has
    // to say where the errors go.
    environment_.errorsToTerminal = true;
    const Outcome o =
        Run({"report", group.string(), second.string(), "--output-dir", (dir_ / "out").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("] 1/2"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("] 2/2"), std::string::npos) << o.err;
    EXPECT_TRUE(o.err.ends_with("\r")) << "the bar is wiped at the end";
    EXPECT_EQ(o.out, "2 groups: 2 done, 0 refused\n");
    EXPECT_TRUE(fs::exists(dir_ / "out" / "G7 Pair.rtf"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "H8 Pair.rtf"));
}

TEST_F(CliTest, ManyGroupsWithOneCodeTwiceWriteNothing) {
    const fs::path group = MakeGroup();
    fixtures::TempDir other;
    // A different folder with the same name. Both groups would be saved as "G7 Pair.rtf", one over
    // the other, so the call is refused as a usage error before the output folder is created.
    const fs::path same = MakeGroupIn(other.path());
    const Outcome o = Run({"report", group.string(), same.string(), "--output-dir", (dir_ / "out").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("\"G7\""), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "out"));
    WriteBytes(dir_ / "file", "x");
    // Here the call itself is well formed, but the output folder is an existing file. That is a
    // refusal with status 1, and the file keeps its content.
    const Outcome notAFolder = Run({"report", group.string(), "--output-dir", (dir_ / "file").string()});
    EXPECT_EQ(notAFolder.status, 1);
    EXPECT_EQ(ReadBytes(dir_ / "file"), "x");
}

TEST_F(CliTest, HelpAndVersion) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Looks for the words one by one, so the help text may be rearranged without breaking the
    // test.
    for (const char* word : {"report PATH", "decipher FILE", "encipher FILE", "pack GROUP_FOLDER",
                             "--outlier", "--output", "ZEVO_PAIR_KEY", "Exit status"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // Exact, because this environment has no userFolders function; with one, a line about the
    // folders follows.
    EXPECT_EQ(Run({"--version"}).out, "zevo-pair 2.01\n");
}

TEST_F(CliTest, ReportFileHoldsTheSameLinesAsStandardOutputInWindows1251WithCrLf) {
    const fs::path group = MakeGroup();
    const Outcome screen = Run({"report", group.string()});
    ASSERT_EQ(screen.status, 0) << screen.err;
    EXPECT_TRUE(screen.out.starts_with("       Анализ парных сравнений для группы: G7  Дата: "));
    const Outcome saved = Run({"report", group.string(), "--output", (dir_ / "r.txt").string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    // Rebuilds the expected bytes from the screen text. getline drops the "\n" of each line, the
    // rest is converted from UTF-8 to Windows-1251, and "\r\n" is added: "G7\n" would become
    // "G7\r\n".
    std::string expected;
    std::istringstream lines(screen.out);
    for (std::string line; std::getline(lines, line);) {
        expected += Utf8ToWindows1251(line) + "\r\n";
    }
    EXPECT_EQ(ReadBytes(dir_ / "r.txt"), expected);
}

TEST_F(CliTest, AnAnswerFileNamesItsWholeFolder) {
    const fs::path group = MakeGroup();
    // Naming one answer file must report on all three experts of its folder, not on that file
    // alone.
    EXPECT_EQ(Run({"report", (group / "bPair.cry").string()}).out, Run({"report", group.string()}).out);
}

TEST_F(CliTest, OutlierFactorTakesPointOrComma) {
    const fs::path group = MakeGroup();
    const Outcome point = Run({"report", group.string(), "--outlier", "1.2"});
    // Also covers the form with "=" next to the one with a separate value.
    const Outcome comma = Run({"report", group.string(), "--outlier=1,2"});
    ASSERT_EQ(point.status, 0) << point.err;
    EXPECT_EQ(point.out, comma.out);
    // Shows that the factor has an effect. If the option were ignored, the comparison of point and
    // comma would hold as well.
    EXPECT_NE(point.out, Run({"report", group.string()}).out);
}

TEST_F(CliTest, RefusedInputExitsWithOneAndWritesNothing) {
    // One way to make the input unusable. make receives a good group, changes it or adds to it,
    // and returns the path to report on; inMessage is a text the error must contain.
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& group)> make;
        const char* inMessage;
    };
    const Case cases[] = {
        {"missing folder", [](const fs::path& g) { return g / "nothing here"; }, "nothing here"},
        {"empty folder",
         [](const fs::path& g) {
             fs::create_directories(g / "empty");
             return g / "empty";
         },
         "empty"},
        {"garbage file",
         [](const fs::path& g) {
             // The length is given because the text holds a zero byte, at which a plain C string
             // would end: 2 + 7 + 1 + 1 + 2 = 13 bytes.
             WriteBytes(g / "dPair.cry", std::string("\x01\x02garbage\xff\x00zz", 13));
             return g;
         },
         "dPair.cry"},
        {"non-integer line 9",
         [](const fs::path& g) {
             auto lines = AnswerFile("X", {"A", "B"}, "1");
             // The fixture keeps the count as text, so a file can carry a value that no real count
             // could have.
             lines.objectCount = "four";
             WriteAnswerFile(g / "dPair.cry", lines);
             return g;
         },
         "\"four\""},
        {"a subfolder that matches",
         [](const fs::path& g) {
             // A folder whose name fits the pattern of answer files. It must be reported by name,
             // not skipped silently.
             fs::create_directories(g / "zPair.cry");
             return g;
         },
         "zPair.cry"},
        {"wrong answer length",
         [](const fs::path& g) {
             // Sorted after aPair, bPair and cPair, this file is the fourth expert, which is the
             // number expected in the message.
             WriteAnswerFile(g / "dPair.cry", AnswerFile("Short", {"A", "B", "C", "D"}, "11111"));
             return g;
         },
         "Expert 4 (Short): the answer has 5 characters, but the group needs 6."},
        {"sixteen experts",
         [](const fs::path& g) {
             // Thirteen new files and the three of the group make sixteen experts.
             for (int k = 0; k < 13; ++k) {
                 WriteAnswerFile(g / ("x" + std::to_string(k) + "Pair.cry"),
                                 AnswerFile("E", {"A", "B", "C", "D"}, "111111"));
             }
             return g;
         },
         "16"},
        {"a huge object count",
         [](const fs::path& g) {
             auto lines = AnswerFile("X", {"A", "B", "C", "D"}, "111111");
             // Larger than 2147483647, the greatest 32-bit signed integer, so converting the
             // digits must fail instead of wrapping round to some smaller count.
             lines.objectCount = "99999999999";
             WriteAnswerFile(g / "zPair.cry", lines);
             return g;
         },
         "\"99999999999\" is out of range"},
        {"a negative object count in an earlier file",
         [](const fs::path& g) {
             auto lines = AnswerFile("Negative", {"A", "B", "C", "D"}, "111111");
             lines.objectCount = "-2147483648";
             // "0Pair.cry" sorts before "aPair.cry", so this is expert 1. Its own lowest 32-bit
             // count yields no answer characters, while the group still needs the six that follow
             // from four objects.
             WriteAnswerFile(g / "0Pair.cry", lines);
             return g;
         },
         "Expert 1 (Negative): the answer has 0 characters, but the group needs 6."},
        {"a last file with sixteen objects",
         [](const fs::path& g) {
             auto lines = AnswerFile("X", {"A", "B", "C", "D"}, "111111");
             lines.objectCount = "16";
             // The z puts this file last in order. Its count is a valid integer, but lies just
             // above the limit of 15.
             WriteAnswerFile(g / "zPair.cry", lines);
             return g;
         },
         "\"16\" is not between 1 and 15"},
        {"missing lines",
         [](const fs::path& g) {
             const std::string plain = "05.11.2012\r\n17\r\nShort file\r\n";
             WriteBytes(g / "zPair.cry", Pc1Encipher(CipherKey().bytes(), plain, plain.size()));
             return g;
         },
         "line 9 (the number of objects): \"\" is not an integer"},
        {"a ten-megabyte file",
         [](const fs::path& g) {
             // 10 << 20 is 10485760 bytes. The letter a belongs to the alphabet a to p of
             // enciphered files, so no foreign character gives the file away.
             WriteBytes(g / "zPair.cry", std::string(10 << 20, 'a'));
             return g;
         },
         "zPair.cry"},
        {"a group data file under another key",
         [](const fs::path& g) {
             WriteBytes(g / "other.cry", "ppppppppppppppppppppppppppppppppppppppppp");
             return g / "other.cry";
         },
         "other.cry"},
    };
    for (const Case& c : cases) {
        // New folders for each case, because make alters the group and the traces of one case
        // would spoil the next.
        fixtures::TempDir groups;
        fixtures::TempDir dir;
        const fs::path target = c.make(MakeGroupIn(groups.path()));
        const fs::path output = dir / "report.txt";
        // An earlier report lies at the output path, so the test can tell a refusal that leaves it
        // alone from one that empties or replaces it.
        WriteBytes(output, "earlier report");
        const Outcome o = Run({"report", target.string(), "--output", output.string()});
        EXPECT_EQ(o.status, 1) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find(c.inMessage), std::string::npos) << c.what << ": " << o.err;
        EXPECT_EQ(ReadBytes(output), "earlier report") << c.what;
        // The earlier report must be the one entry in the folder: a refused run leaves no
        // temporary file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << c.what;
    }
}

TEST_F(CliTest, ABadKeySettingStopsTheProgramWithoutShowingTheKey) {
    const fs::path group = MakeGroup();
    // The value is too long to be accepted as a key. The message has to name the variable, but no
    // part of the value may be repeated, since it could be a mistyped real key.
    environment_.keySetting = "a key that is far too long to be one";
    const Outcome o = Run({"report", group.string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("ZEVO_PAIR_KEY"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("far too long"), std::string::npos) << o.err;
}

TEST_F(CliTest, AnotherKeyReadsOnlyItsOwnFiles) {
    const fs::path group = MakeGroup();
    environment_.keySetting = "другой ключ";
    // This key is a valid setting, so the status is 1 and not 2: the files, written under the
    // default key, are what cannot be read.
    EXPECT_EQ(Run({"report", group.string()}).status, 1);
}

TEST_F(CliTest, EncipherAndDecipherAreInverse) {
    const std::string plain = "05.11.2012\r\n17\r\nИванов\r\n";
    WriteBytes(dir_ / "plain.txt", plain);
    ASSERT_EQ(Run({"encipher", (dir_ / "plain.txt").string(), "--output", (dir_ / "x.cry").string()}).status,
              0);
    const std::string letters = ReadBytes(dir_ / "x.cry");
    // Each byte becomes two letters out of the sixteen from a to p, four bits per letter. The 12
    // bytes of "05.11.2012\r\n" thus take 24 letters.
    EXPECT_EQ(letters.size(), 2 * plain.size());
    EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnop"), std::string::npos);
    // Without --output the deciphered bytes go to standard output unchanged, line ends and
    // Cyrillic letters included.
    EXPECT_EQ(Run({"decipher", (dir_ / "x.cry").string()}).out, plain);
    EXPECT_EQ(Run({"decipher", (dir_ / "missing.cry").string()}).status, 1);
}

TEST_F(CliTest, PackedGroupReportsLikeItsFolderBarTheCodes) {
    const fs::path group = MakeGroup();
    // Named after the group, so that the heading shows the code G7 in both reports.
    const fs::path data = dir_ / "G7.cry";
    ASSERT_EQ(Run({"pack", group.string(), "--output", data.string()}).status, 0);
    std::string fromFolder = Run({"report", group.string()}).out;
    std::string fromData = Run({"report", data.string()}).out;
    // Answer files carry the code 17; a group data file stores none, so every row keeps code 1.
    for (std::string::size_type at; (at = fromFolder.find("     17\n")) != std::string::npos;) {
        // Both texts are eight characters long, so the columns stay aligned. The replacement does
        // not contain the searched text, so the loop ends once the last 17 is gone.
        fromFolder.replace(at, 8, "      1\n");
    }
    EXPECT_EQ(fromData, fromFolder);
}

// Reading comes first, so writing over an input would lose it: every command with --output refuses that.
TEST_F(CliTest, AnOutputThatIsAnInputIsRefusedAndLeftAlone) {
    const fs::path group = MakeGroup();
    const fs::path answers = group / "aPair.cry";
    // Kept from before any call, because pack and the refused commands must all leave the answer
    // files untouched.
    const std::string before = ReadBytes(answers);
    const fs::path data = dir_ / "G7.cry";
    ASSERT_EQ(Run({"pack", group.string(), "--output", data.string()}).status, 0);
    // A group data file may bear any name, also that of a chart.
    const fs::path svgData = dir_ / "G7.svg";
    fs::copy_file(data, svgData);
    const std::string dataBytes = ReadBytes(data);
    // The first two calls name a group folder, yet their output is one of the files inside it. The
    // last two write straight over the data file they were given.
    const std::vector<std::vector<std::string>> calls = {
        {"report", group.string(), "--output", answers.string()},
        {"export", group.string(), "--output", answers.string()},
        {"export", data.string(), "--output", data.string()},
        {"chart", svgData.string(), "--kind", "ranking", "--output", svgData.string()},
    };
    for (const std::vector<std::string>& call : calls) {
        const Outcome o = Run(call);
        EXPECT_EQ(o.status, 1) << call[0] << " " << call.back() << ": " << o.err;
        EXPECT_NE(o.err.find("being read"), std::string::npos) << call[0] << ": " << o.err;
    }
    EXPECT_EQ(ReadBytes(answers), before);
    EXPECT_EQ(ReadBytes(data), dataBytes);
    EXPECT_EQ(ReadBytes(svgData), dataBytes);
}

// A new answer file in the group being read would leave it unreadable (its line 9 or its answers).
TEST_F(CliTest, AnOutputThatWouldBeANewAnswerFileOfTheGroupReadIsRefused) {
    const fs::path group = MakeGroup();
    // Covers the ways a new file could join the group. The third call names the group through one
    // of its answer files and adds a "." step and capitals to the output, so neither the spelling
    // of the path nor its case may hide that the name fits the pattern.
    const std::vector<std::vector<std::string>> calls = {
        {"pack", group.string(), "--output", (group / "xPair.cry").string()},
        {"report", group.string(), "--output", (group / "newPair.cry").string()},
        {"report", (group / "bPair.cry").string(), "--output", (group / "." / "NEWPAIR.CRY").string()},
        {"report", group.string(), "--format", "json", "--output", (group / "nPair.cry").string()},
        {"export", group.string(), "--output", (group / "ePair.cry").string()},
        {"scale", group.string(), "--format", "json", "--output", (group / "sPair.cry").string()},
    };
    for (const std::vector<std::string>& call : calls) {
        const Outcome o = Run(call);
        EXPECT_EQ(o.status, 1) << call[0] << " " << call.back() << ": " << o.err;
        EXPECT_NE(o.err.find("answer file of the group"), std::string::npos) << call[0] << ": " << o.err;
        // The output path is the last argument in each call, which keeps this check valid for all
        // of them.
        EXPECT_FALSE(fs::exists(call.back())) << call.back();
    }
    // Beside the group, or another name in it, is fine.
    EXPECT_EQ(Run({"pack", group.string(), "--output", (dir_ / "xPair.cry").string()}).status, 0);
    EXPECT_EQ(Run({"report", group.string(), "--output", (group / "report.rtf").string()}).status, 0);
}

// Every command that reads a path checks it the same way before anything else: the path first, then the
// output against what would be read.
TEST_F(CliTest, EveryCommandRefusesAMissingPathAlikeBeforeLookingAtTheOutput) {
    const fs::path missing = dir_ / "no group";
    const fs::path output = dir_ / "out.svg";
    const std::vector<std::vector<std::string>> calls = {
        {"report", missing.string(), "--output", output.string()},
        {"report", missing.string(), "--format", "json"},
        {"chart", missing.string(), "--kind", "ranking", "--output", output.string()},
        {"export", missing.string(), "--output", output.string()},
        {"pack", missing.string(), "--output", output.string()},
        {"decipher", missing.string(), "--output", output.string()},
        {"encipher", missing.string()},
    };
    // One text for all commands, compared in full below, so a command with its own wording or an
    // extra remark about the output would fail.
    const std::string message = "zevo-pair: " + DisplayPath(missing) + ": no such file or folder.\n";
    for (const std::vector<std::string>& call : calls) {
        const Outcome o = Run(call);
        EXPECT_EQ(o.status, 1) << call[0];
        EXPECT_EQ(o.err, message) << call[0];
        EXPECT_EQ(o.out, "") << call[0];
        EXPECT_FALSE(fs::exists(output)) << call[0];
    }
}

TEST_F(CliTest, AnUnwritableOutputIsRefused) {
    const fs::path group = MakeGroup();
    WriteBytes(dir_ / "file", "x");
    // "file" is a regular file, so nothing can be created beneath it. The group itself is good,
    // and the failure can come from the output alone.
    const Outcome o = Run({"report", group.string(), "--output", (dir_ / "file" / "r.txt").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("r.txt"), std::string::npos) << o.err;
}

} // namespace
} // namespace zevo
