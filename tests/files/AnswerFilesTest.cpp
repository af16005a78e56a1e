/*
 * Opens folders of enciphered answer files and checks the rows, the shared object list and the
 * error messages that come back. Most tests write files with the fixtures into a temporary folder,
 * often spoiling one line first, and call OpenGroupFolder through Open. It lists the entries
 * ending in Pair.cry, sorts them, and reads each into a row; the last file supplies the objects of
 * the whole group. StepRecorder watches the same loop from inside, to show what a caller sees
 * while rows are filled and after a failure. Line numbers in names and messages count from 0.
 */
#include "files/AnswerFiles.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "files/FileIO.h"
#include "files/UnitPC1.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

using fixtures::AnswerFile;
using fixtures::AnswerFileLines;
using fixtures::TempDir;
using fixtures::WriteAnswerFile;
using fixtures::WriteBytes;

// Three objects make 3 * 2 / 2 = 3 pairs, hence the answer strings of three characters in most
// tests.
const std::vector<std::string> ThreeObjects = {"Первый", "Второй", "Третий"};

class AnswerFiles : public testing::Test {
protected:
    // The folder's name matters, because it becomes the group code. Asking for a folder that
    // already exists is no error.
    std::filesystem::path Group(const std::string& name = "G7") {
        const std::filesystem::path folder = dir_ / PathFromUtf8(name);
        std::filesystem::create_directories(folder);
        return folder;
    }

    // Opens without a step observer. The buffer is shared by all opens of one test and afterwards
    // holds the text of the last file read.
    Result<OpenedGroup> Open(const std::filesystem::path& folder) {
        return OpenGroupFolder(folder, key_, *locale_, buffer_);
    }

    static void ExpectMessageHas(const Error& error, const std::string& part) {
        EXPECT_NE(error.message.find(part), std::string::npos) << error.message;
    }

    TempDir dir_;
    // Left at its default, which has to match the key WriteAnswerFile uses when a test gives it
    // none.
    CipherKey key_;
    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices("en_US");
    LineBuffer buffer_;
};

// The files are created in the order b1, A2, c3, so rows that followed the order of creation would
// fail. The answers are checked as well, to show that they move with their name.
TEST_F(AnswerFiles, RowsFollowTheCaseInsensitiveSortOfThePaths) {
    const auto folder = Group();
    WriteAnswerFile(folder / "b1Pair.cry", AnswerFile("b1", ThreeObjects, "110"));
    WriteAnswerFile(folder / "A2Pair.cry", AnswerFile("A2", ThreeObjects, "101"));
    WriteAnswerFile(folder / "c3Pair.cry", AnswerFile("c3", ThreeObjects, "011"));
    const Result<OpenedGroup> group = Open(folder);
    ASSERT_TRUE(group.ok()) << group.error().message;
    ASSERT_EQ(group->rows.size(), 3u);
    EXPECT_EQ(group->rows[0].name, "A2");
    EXPECT_EQ(group->rows[1].name, "b1");
    EXPECT_EQ(group->rows[2].name, "c3");
    EXPECT_EQ(group->rows[0].answers, "101");
    EXPECT_EQ(group->groupCode, "G7");
}

// Only the ending counts: the bare name Pair.cry matches, while air.cry is one letter short and
// xPair_cry lacks the dot. The files are empty, so listing cannot depend on their contents. In the
// expected order Pair.cry comes after dPair.cry; a sort by bytes would put the capital P before
// the small a.
TEST_F(AnswerFiles, ListsEveryEntryEndingInPairCryWhateverItsCase) {
    const auto folder = Group();
    for (const char* name : {"aPair.cry", "bPAIR.CRY", ".hiddenpair.Cry", "Pair.cry", "dPair.cry"}) {
        WriteBytes(folder / name, "");
    }
    // A folder with a matching name is listed like a file; it is the later attempt to open it that
    // fails.
    std::filesystem::create_directory(folder / "sub pair.cry");
    for (const char* name : {"G7.cry", "aPair.cry.bak", "aPair.cr", "air.cry", "xPair_cry"}) {
        WriteBytes(folder / name, "");
    }
    const auto files = ListAnswerFiles(folder, *locale_);
    ASSERT_TRUE(files.ok()) << files.error().message;
    std::vector<std::string> names;
    for (const auto& file : files.value()) {
        EXPECT_EQ(file.parent_path(), folder);
        names.push_back(file.filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{".hiddenpair.Cry", "aPair.cry", "bPAIR.CRY", "dPair.cry",
                                               "Pair.cry", "sub pair.cry"}));
}

TEST_F(AnswerFiles, LineNineLocatesTheAnswerLineAndLinesThreeToEightAreNeverRead) {
    const auto folder = Group();
    AnswerFileLines lines = AnswerFile("Сидоров С.С.", {"O1", "O2", "O3", "O4"}, "101100");
    // None of these would pass as a 32-bit integer, so parsing one of the skipped lines as a
    // number would make the open fail.
    lines.unread = {"abc", "", "-", "99999999999999", "\t", "1.5"};
    lines.code = "-42";
    lines.date = "2012-11-05 вечер";
    WriteAnswerFile(folder / "xPair.cry", lines);
    const Result<OpenedGroup> group = Open(folder);
    ASSERT_TRUE(group.ok()) << group.error().message;
    EXPECT_EQ(
        group->rows[0],
        (ExpertRow{
            .name = "Сидоров С.С.", .code = -42, .assessmentDate = "2012-11-05 вечер", .answers = "101100"}));
    EXPECT_EQ(group->objects.n, 4);
    EXPECT_EQ(group->objects.L, 6);
    EXPECT_EQ(group->objects.objectNames, (std::vector<std::string>{"O1", "O2", "O3", "O4"}));
}

// Files of one group may disagree on the objects. The first two have 4 objects and 6 answers, the
// last 5 and 10; each answer line is found with its own file's count, yet the group reports 5 and
// 10.
TEST_F(AnswerFiles, NAndTheObjectsComeFromTheLastFileAndEachAnswerFromItsOwn) {
    const auto folder = Group();
    WriteAnswerFile(folder / "aPair.cry", AnswerFile("a", {"A", "B", "C", "D"}, "111111"));
    WriteAnswerFile(folder / "bPair.cry", AnswerFile("b", {"A", "B", "C", "D"}, "000000"));
    WriteAnswerFile(folder / "cPair.cry", AnswerFile("c", {"V", "W", "X", "Y", "Z"}, "1010101010"));
    const Result<OpenedGroup> group = Open(folder);
    ASSERT_TRUE(group.ok()) << group.error().message;
    EXPECT_EQ(group->rows[0].answers, "111111");
    EXPECT_EQ(group->rows[1].answers, "000000");
    EXPECT_EQ(group->rows[2].answers, "1010101010");
    EXPECT_EQ(group->objects.n, 5);
    EXPECT_EQ(group->objects.L, 10);
    EXPECT_EQ(group->objects.objectNames.front(), "V");
}

// Follows the loop's steps as a window does: each row starts from what the window held.
class StepRecorder final : public GroupOpeningSteps {
public:
    explicit StepRecorder(std::vector<ExpertRow> held) : held_(std::move(held)) {}

    // Reading starts from this row, so a field that is never reached keeps the value returned
    // here. The at() call throws if the loop asks for a row that the test did not provide.
    ExpertRow RowBefore(std::size_t k) override {
        calls.push_back("before " + std::to_string(k));
        return held_.at(k);
    }
    // Comes before the rest of the row is settled, so a window can show whose file is being read.
    void NameRead(std::size_t k, const ExpertRow& row) override {
        calls.push_back("name " + std::to_string(k) + " " + row.name);
        held_.at(k) = row;
    }
    // Called after a failed read too; storing the row then keeps whatever was read before the
    // failure.
    void RowRead(std::size_t k, const ExpertRow& row, const Status& read) override {
        calls.push_back("read " + std::to_string(k) + (read.ok() ? "" : " failed"));
        held_.at(k) = row;
    }

    const std::vector<ExpertRow>& held() const { return held_; }
    std::vector<std::string> calls;

private:
    std::vector<ExpertRow> held_;
};

// Two files meet three held rows, so the third must stay untouched. Each row runs through before,
// name and read until the next one begins, and the held rows must end up equal to those of the
// result.
TEST_F(AnswerFiles, TheStepsFillEachRowAsItIsReadAndEqualTheResult) {
    const auto folder = Group("Группа 3");
    AnswerFileLines petrov = AnswerFile("Петров", ThreeObjects, "011");
    petrov.code = "23";
    WriteAnswerFile(folder / "PetrovPair.cry", petrov);
    WriteAnswerFile(folder / "IvanovPair.cry", AnswerFile("Иванов", ThreeObjects, "110"));
    // Its name does not end in Pair.cry, so it is neither listed nor deciphered; choosing it
    // merely leads to its folder.
    WriteBytes(folder / PathFromUtf8("Группа 3.cry"), "a group data file, which only names the folder");

    const ExpertRow earlier{.name = "old", .code = 9, .assessmentDate = "old date", .answers = "old"};
    StepRecorder steps({earlier, earlier, earlier});
    LineBuffer windowBuffer;
    const Result<OpenedGroup> stepped =
        OpenGroupFolder(FolderOfChosenFile(folder / PathFromUtf8("Группа 3.cry")), key_, *locale_, windowBuffer, steps);
    ASSERT_TRUE(stepped.ok()) << stepped.error().message;
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"before 0", "name 0 Иванов", "read 0", "before 1",
                                                     "name 1 Петров", "read 1"}));
    EXPECT_EQ(steps.held()[1], (ExpertRow{"Петров", 23, "05.11.2012", "011"}));
    EXPECT_EQ(steps.held()[2], earlier);

    const Result<OpenedGroup> plain = Open(folder);
    ASSERT_TRUE(plain.ok()) << plain.error().message;
    EXPECT_EQ(plain->rows, stepped->rows);
    EXPECT_EQ(std::vector<ExpertRow>(steps.held().begin(), steps.held().begin() + 2), plain->rows);
    EXPECT_EQ(plain->objects.objectNames, stepped->objects.objectNames);
    EXPECT_EQ(plain->groupCode, "Группа 3");
    EXPECT_EQ(stepped->groupCode, "Группа 3");
    // Both ways of opening leave the same text, that of the last file, in the buffer they were
    // given.
    EXPECT_EQ(buffer_.Text(), windowBuffer.Text());
}

// The name is read before the object count, so row 1 has its new name but the earlier code, date
// and answers. The loop stops there: cPair.cry gets no call at all and row 2 stays as it was.
TEST_F(AnswerFiles, AFailureEndsTheStepsWithTheFailingRowReadInPart) {
    const auto folder = Group();
    WriteAnswerFile(folder / "aPair.cry", AnswerFile("Первый", ThreeObjects, "111"));
    AnswerFileLines bad = AnswerFile("Второй", ThreeObjects, "101");
    bad.objectCount = "x";
    WriteAnswerFile(folder / "bPair.cry", bad);
    WriteAnswerFile(folder / "cPair.cry", AnswerFile("Третий", ThreeObjects, "000"));

    const ExpertRow earlier{.name = "old", .code = 9, .assessmentDate = "old date", .answers = "old"};
    StepRecorder steps({earlier, earlier, earlier});
    const Result<OpenedGroup> group = OpenGroupFolder(folder, key_, *locale_, buffer_, steps);
    ASSERT_FALSE(group.ok());
    ExpectMessageHas(group.error(), "\"x\"");
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"before 0", "name 0 Первый", "read 0", "before 1",
                                                     "name 1 Второй", "read 1 failed"}));
    EXPECT_EQ(steps.held()[0].name, "Первый");
    EXPECT_EQ(steps.held()[1], (ExpertRow{"Второй", 9, "old date", "old"}));
    EXPECT_EQ(steps.held()[2], earlier);
}

// Short names are cut at nine characters, not bytes: the first one kept here takes 17 bytes of
// UTF-8. A name of exactly nine is left whole. Slots from n on are not cleared, so code that walks
// the names must stop at n.
TEST_F(AnswerFiles, ApplyGroupSetsCountsNamesAndNineCharacterShortNames) {
    AnalysisState state;
    state.ObjectNames[3] = "from an earlier group";
    const GroupObjects objects{3, 3, {"Длинное имя объекта", "Short", "Ровно9зн."}};
    ApplyGroup(state, 2, objects);
    EXPECT_EQ(state.m, 2);
    EXPECT_EQ(state.n, 3);
    EXPECT_EQ(state.L, 3);
    EXPECT_EQ(state.ObjectNames[0], "Длинное имя объекта");
    EXPECT_EQ(state.ShortObjectNames[0], "Длинное и");
    EXPECT_EQ(state.ShortObjectNames[1], "Short");
    EXPECT_EQ(state.ShortObjectNames[2], "Ровно9зн.");
    EXPECT_EQ(state.ObjectNames[3], "from an earlier group");
}

// Trailing separators and a final dot do not change the code. The test creates none of these
// folders, so the name has to come from the path alone.
TEST_F(AnswerFiles, GroupCodeIsTheFolderOwnName) {
    EXPECT_EQ(GroupCodeOfFolder("/prog/Groups/G7"), "G7");
    EXPECT_EQ(GroupCodeOfFolder("/prog/Groups/G7/"), "G7");
    EXPECT_EQ(GroupCodeOfFolder("/prog/Groups/G7//"), "G7");
    EXPECT_EQ(GroupCodeOfFolder("/prog/Groups/G7/."), "G7");
    EXPECT_EQ(GroupCodeOfFolder(PathFromUtf8("Groups/Группа 1")), "Группа 1");
#ifndef _WIN32
    EXPECT_EQ(GroupCodeOfFolder("/"), ""); // on Windows the root of a drive is named by its drive
#endif
    EXPECT_EQ(FolderOfChosenFile("/prog/Groups/G7/aPair.cry"), "/prog/Groups/G7");
    EXPECT_EQ(GroupCodeOfFolder(FolderOfChosenFile("/prog/Groups/G7/any.cry")), "G7");
}

// Both ends of the range from 1 to 15 are tried. G7.cry does not count as an answer file, so its
// folder is refused as if it were empty.
TEST_F(AnswerFiles, AFolderWithoutAnswerFilesOrWithMoreThan15IsRefused) {
    const auto empty = Group("empty");
    WriteBytes(empty / "G7.cry", "");
    const auto none = Open(empty);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, DisplayPath(empty) + " holds no answer file (*Pair.cry).");

    const auto many = Group("many");
    for (int k = 0; k < 16; ++k) {
        WriteAnswerFile(many / ("e" + std::to_string(k) + "Pair.cry"), AnswerFile("e", ThreeObjects, "111"));
    }
    const auto tooMany = Open(many);
    ASSERT_FALSE(tooMany.ok());
    ExpectMessageHas(tooMany.error(), DisplayPath(many));
    ExpectMessageHas(tooMany.error(), "16 answer files");

    // Removing one of the 16 files brings the same folder down to the largest group allowed.
    std::filesystem::remove(many / "e0Pair.cry");
    const auto fifteen = Open(many);
    ASSERT_TRUE(fifteen.ok()) << fifteen.error().message;
    EXPECT_EQ(fifteen->rows.size(), 15u);

    const auto missing = Open(dir_ / "no such folder");
    ASSERT_FALSE(missing.ok());
    ExpectMessageHas(missing.error(), DisplayPath(dir_ / "no such folder"));
}

// Each entry matches by name but cannot be read. It sorts after the good aPair.cry, so the message
// must name the entry that failed and not the first one.
TEST_F(AnswerFiles, AnEntryThatCannotBeOpenedAsAFileIsNamed) {
    const auto folder = Group();
    WriteAnswerFile(folder / "aPair.cry", AnswerFile("a", ThreeObjects, "111"));
    struct Case {
        std::string name;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"folderPair.cry", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
#ifndef _WIN32 // a symbolic link needs a privilege there
        {"vanishedPair.cry",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("gone", p); }},
#endif
        {"hugePair.cry",
         [](const std::filesystem::path& p) {
             // Two letters encode one byte, so two letters beyond twice the limit make a text
             // exactly one byte too long.
             WriteBytes(p, std::string(2 * Pc1MaxDecipherBytes + 2, 'a'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(folder / c.name);
        const auto group = Open(folder);
        ASSERT_FALSE(group.ok());
        ExpectMessageHas(group.error(), DisplayPath(folder / c.name));
        // The bad entry has to go, or the next case would stop at this one instead of its own.
        std::filesystem::remove(folder / c.name);
    }
}

TEST_F(AnswerFiles, AnUnreadableFileIsNamed) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    const auto folder = Group();
    WriteAnswerFile(folder / "aPair.cry", AnswerFile("a", ThreeObjects, "111"));
    std::filesystem::permissions(folder / "aPair.cry", std::filesystem::perms::none);
    const auto group = Open(folder);
    ASSERT_FALSE(group.ok());
    ExpectMessageHas(group.error(), DisplayPath(folder / "aPair.cry"));
}

struct BadLine {
    const char* what;
    // Changes one thing in lines that are otherwise valid, so the message can only come from that
    // change.
    void (*spoil)(AnswerFileLines&);
    const char* message; // after the file's name
};

class AnswerFileLinesRefused : public AnswerFiles, public testing::WithParamInterface<BadLine> {};

TEST_P(AnswerFileLinesRefused, QuotingTheText) {
    const auto folder = Group();
    AnswerFileLines lines = AnswerFile("a", ThreeObjects, "111");
    GetParam().spoil(lines);
    WriteAnswerFile(folder / "aPair.cry", lines);
    const auto group = Open(folder);
    ASSERT_FALSE(group.ok());
    EXPECT_EQ(group.error().message, DisplayPath(folder / "aPair.cry") + GetParam().message);
}

// The one file here is also the last of its group, and so its object count must lie between 1 and
// 15; 0 and 16 are the nearest values outside. Text that is no integer gets a message of its own,
// and the quotes show the text as it was read, even when empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, AnswerFileLinesRefused,
    testing::Values(BadLine{"objects", [](AnswerFileLines& l) { l.objectCount = "три"; },
                            ", line 9 (the number of objects): \"три\" is not an integer."},
                    BadLine{"code", [](AnswerFileLines& l) { l.code = "17a"; },
                            ", line 1 (the expert's code): \"17a\" is not an integer."},
                    BadLine{"length", [](AnswerFileLines& l) { l.answerLength = ""; },
                            ", line 10 (the answer length): \"\" is not an integer."},
                    BadLine{"zero objects", [](AnswerFileLines& l) { l.objectCount = "0"; },
                            ", line 9 (the number of objects): \"0\" is not between 1 and 15."},
                    BadLine{"sixteen objects", [](AnswerFileLines& l) { l.objectCount = "16"; },
                            ", line 9 (the number of objects): \"16\" is not between 1 and 15."},
                    BadLine{"cut short",
                            [](AnswerFileLines& l) {
                                l.unread.resize(2);
                                l.objectCount.clear();
                                l.answerLength.clear();
                                l.objects.clear();
                                l.answers.clear();
                            },
                            ", line 9 (the number of objects): \"\" is not an integer."}),
    [](const testing::TestParamInfo<BadLine>& info) {
        std::string name = info.param.what;
        // GoogleTest allows only letters, digits and underscores in these names, so "zero objects"
        // becomes zero_objects.
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

// The two failures show the order of reading: a bad count stops it after the name, while a bad
// code comes so late that the date and the answers are already filled. Callers must therefore
// expect a mixed row after an error.
TEST_F(AnswerFiles, AFailedReadKeepsTheFieldsFilledBeforeIt) {
    const auto folder = Group();
    const ExpertRow before{.name = "old", .code = 5, .assessmentDate = "old date", .answers = "old answers"};

    AnswerFileLines badCount = AnswerFile("Новый", ThreeObjects, "101");
    badCount.objectCount = "x";
    WriteAnswerFile(folder / "aPair.cry", badCount);
    ExpertRow row = before;
    ASSERT_FALSE(ReadAnswerFile(buffer_, folder / "aPair.cry", key_, row).ok());
    EXPECT_EQ(
        row, (ExpertRow{.name = "Новый", .code = 5, .assessmentDate = "old date", .answers = "old answers"}));

    AnswerFileLines badCode = AnswerFile("Новый", ThreeObjects, "101");
    badCode.code = "";
    WriteAnswerFile(folder / "aPair.cry", badCode);
    row = before;
    ASSERT_FALSE(ReadAnswerFile(buffer_, folder / "aPair.cry", key_, row).ok());
    EXPECT_EQ(row, (ExpertRow{.name = "Новый", .code = 5, .assessmentDate = "05.11.2012", .answers = "101"}));

    // When the file cannot be opened, nothing has been read and the row is unchanged.
    row = before;
    ASSERT_FALSE(ReadAnswerFile(buffer_, folder / "missingPair.cry", key_, row).ok());
    EXPECT_EQ(row, before);
}

// The answer line is 11 plus the count, which leaves 32 bits for 2147483647 and gives -1 for -12.
// Such a line holds no text, so the answers are empty and the open still succeeds, because the
// range of the count is enforced for the last file, here a valid one.
TEST_F(AnswerFiles, AHugeOrNegativeObjectCountInAnEarlierFileGivesNoAnswers) {
    const auto folder = Group();
    for (const std::string count : {"2147483647", "-2147483648", "-12"}) {
        SCOPED_TRACE(count);
        AnswerFileLines lines = AnswerFile("a", ThreeObjects, "101");
        lines.objectCount = count;
        WriteAnswerFile(folder / "aPair.cry", lines);
        WriteAnswerFile(folder / "zPair.cry", AnswerFile("z", ThreeObjects, "111"));
        const auto group = Open(folder);
        ASSERT_TRUE(group.ok()) << group.error().message;
        EXPECT_EQ(group->rows[0].answers, "");
        EXPECT_EQ(group->rows[1].answers, "111");
    }
}

TEST_F(AnswerFiles, LoneLineBreaksInTheDecipheredTextAndABreakAfterTheLettersStillRead) {
    const auto folder = Group();
    std::string plain = fixtures::AnswerFilePlainText(AnswerFile("Lf", ThreeObjects, "110"));
    std::string lfOnly;
    for (char ch : plain) {
        if (ch != '\r') {
            lfOnly += ch;
        }
    }
    // Two departures at once: the enciphered text has bare LF breaks, and a CR LF that is not part
    // of the cipher follows the letters.
    WriteBytes(folder / "aPair.cry", Pc1Encipher(key_.bytes(), lfOnly, lfOnly.size()) + "\r\n");
    const auto group = Open(folder);
    ASSERT_TRUE(group.ok()) << group.error().message;
    EXPECT_EQ(group->rows[0].name, "Lf");
    EXPECT_EQ(group->rows[0].answers, "110");
    EXPECT_EQ(group->objects.objectNames, ThreeObjects);
}

TEST_F(AnswerFiles, FilesUnderAnotherKeyOrOfGarbageFailCleanly) {
    const auto folder = Group();
    const Result<CipherKey> other = CipherKey::FromSetting("другой ключ");
    // Checked before value() is called, since taking the value of an error is an assertion.
    ASSERT_TRUE(other.ok());
    WriteAnswerFile(folder / "aPair.cry", AnswerFile("a", ThreeObjects, "111"), other.value());
    EXPECT_FALSE(Open(folder).ok());
    // These bytes are mostly not cipher letters at all, unlike the file above, which is well
    // formed but enciphered under the other key.
    WriteBytes(folder / "aPair.cry", "\x01\xff plain text, not letters \r\n\r\n\n\x00 at all");
    EXPECT_FALSE(Open(folder).ok());
}

} // namespace
} // namespace zevo
