/*
 * Checks the group data file from both ends: the plain text built from experts and objects, its
 * enciphered form on disk, and what reading makes of good, short and malformed files. Saving
 * leaves the enciphered text in the shared line buffer, so a test that needs the plain text copies
 * it first. Well-formed files come from SaveGroupDataFile, while files with missing lines or bad
 * counts come from WritePlain, which enciphers whatever lines it gets. Each test has its own
 * fixture, so no file or buffer text carries over to the next.
 */
#include "files/GroupDataFile.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/Windows1251.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

using fixtures::ReadBytes;
using fixtures::TempDir;
using fixtures::WriteBytes;

// Answers hold one character per pair of objects, in the order 1-2, 1-3, 2-3, so three objects
// need 3 * 2 / 2 = 3 characters.
const std::vector<ExpertRow> TwoExperts = {
    {.name = "Иванов И.И.", .code = 17, .assessmentDate = "05.11.2012", .answers = "101"},
    {.name = "Петров П.П.", .code = 23, .assessmentDate = "06.11.2012", .answers = "011"},
};
// The comma in the first name shows that a name fills a whole line and needs no quoting.
const std::vector<std::string> ThreeObjects = {"Объект первый, длинный", "Второй", "Третий"};

// Splits at CR LF and drops the line ends. Text that ends in CR LF gives no extra empty entry; an
// unterminated tail fails the test and is left out of the result.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string_view::npos) << "every line ends in CR LF";
        if (end == std::string_view::npos) {
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class GroupData : public testing::Test {
protected:
    // Writes an enciphered group data file with the given plain lines (UTF-8), each followed by CR LF.
    std::filesystem::path WritePlain(const std::vector<std::string>& lines,
                                     const std::string& name = "G7.cry") {
        LineBuffer plain;
        for (const std::string& line : lines) {
            plain.AppendLine(line);
        }
        // The buffer is enciphered in place, so Text() below yields cipher letters. EXPECT is used
        // because ASSERT returns without a value, which a function returning a path cannot do.
        EXPECT_TRUE(EncipherLineBuffer(plain, key_).ok());
        WriteBytes(dir_ / name, plain.Text());
        return dir_ / name;
    }

    TempDir dir_;
    CipherKey key_;
    LineBuffer buffer_;
};

// The lines are the counts, dates, names, objects and answers: 2 + 3m + n, here 2 + 6 + 3 = 11.
// They are grouped by kind and not by expert, so the date, name and answers of one expert lie
// apart.
TEST_F(GroupData, TwoExpertsAndThreeObjectsMakeElevenLines) {
    WriteGroupDataText(buffer_, TwoExperts, ThreeObjects);
    EXPECT_EQ(Lines(Windows1251ToUtf8(buffer_.Text())),
              (std::vector<std::string>{"2", "3", "05.11.2012", "06.11.2012", "Иванов И.И.", "Петров П.П.",
                                        "Объект первый, длинный", "Второй", "Третий", "101", "011"}));
    // Looks at the raw bytes, so the line ends and the absence of anything before the first count
    // are checked without Lines().
    EXPECT_EQ(buffer_.Text().substr(0, 8), "2\r\n3\r\n05");
}

TEST_F(GroupData, SavedFileIsOnlyLettersTwiceThePlainLength) {
    WriteGroupDataText(buffer_, TwoExperts, ThreeObjects);
    // Copied before the save, which replaces the buffer's plain text with the cipher text.
    const std::string plain = buffer_.Text();
    ASSERT_TRUE(SaveGroupDataFile(buffer_, dir_ / "G7.cry", key_, TwoExperts, ThreeObjects).ok());
    const std::string file = ReadBytes(dir_ / "G7.cry");
    EXPECT_EQ(file.size(), 2 * plain.size());
    // Two letters out of sixteen can spell 16 * 16 = 256 values, which is one plain byte; hence
    // the doubled length.
    EXPECT_EQ(file.find_first_not_of("abcdefghijklmnop"), std::string::npos);
    EXPECT_EQ(file, buffer_.Text());
    EXPECT_EQ(Pc1Decipher(key_.bytes(), file, file.size()), plain);
}

TEST_F(GroupData, RoundTripKeepsEverythingButTheCodes) {
    ASSERT_TRUE(SaveGroupDataFile(buffer_, dir_ / "G7.cry", key_, TwoExperts, ThreeObjects).ok());
    GroupDataContents contents;
    const Status read = ReadGroupDataFile(buffer_, dir_ / "G7.cry", key_, contents);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(contents.m, 2);
    EXPECT_EQ(contents.n, 3);
    EXPECT_EQ(contents.mLine, "2");
    EXPECT_EQ(contents.nLine, "3");
    EXPECT_EQ(contents.objectNames, ThreeObjects);
    ASSERT_EQ(contents.rows.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        ExpertRow expected = TwoExperts[k];
        // The file has no line for the code, so a row read back keeps the default one.
        expected.code = ExpertRow().code;
        EXPECT_EQ(contents.rows[k], expected);
    }
    EXPECT_EQ(GroupCodeOfDataFile(dir_ / "G7.cry"), "G7");
}

// Fifteen is the upper limit of both counts, and fifteen objects make 15 * 14 / 2 = 105 pairs. A
// line offset wrong by one would take an answer line for an object name.
TEST_F(GroupData, FifteenObjectsLoadFifteenNamesAndNoAnswerAmongThem) {
    std::vector<ExpertRow> rows(15);
    std::vector<std::string> objects;
    for (int k = 0; k < 15; ++k) {
        objects.push_back("Объект " + std::to_string(k + 1));
        // The code stays at its default, which lets whole rows be compared below. Answers
        // alternate between all ones and all zeros, so a shift by one expert would show.
        rows[static_cast<std::size_t>(k)] = {.name = "Эксперт " + std::to_string(k + 1),
                                             .assessmentDate = std::to_string(k + 1) + ".01.2013",
                                             .answers = std::string(105, k % 2 == 0 ? '1' : '0')};
    }
    ASSERT_TRUE(SaveGroupDataFile(buffer_, dir_ / "big.cry", key_, rows, objects).ok());
    GroupDataContents contents;
    ASSERT_TRUE(ReadGroupDataFile(buffer_, dir_ / "big.cry", key_, contents).ok());
    EXPECT_EQ(contents.objectNames, objects);
    EXPECT_EQ(contents.rows, rows);
}

TEST_F(GroupData, MissingLinesReadAsEmpty) {
    const auto file = WritePlain({"2", "2", "date 1", "date 2", "name 1"});
    GroupDataContents contents;
    ASSERT_TRUE(ReadGroupDataFile(buffer_, file, key_, contents).ok());
    ASSERT_EQ(contents.rows.size(), 2u);
    EXPECT_EQ(contents.rows[1].assessmentDate, "date 2");
    EXPECT_EQ(contents.rows[0].name, "name 1");
    EXPECT_EQ(contents.rows[1].name, "");
    EXPECT_EQ(contents.objectNames, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(contents.rows[0].answers, "");
}

// What the state takes of a group data file, the same for the window and the command line: L from n, and
// exactly n names.
TEST_F(GroupData, ObjectsOfTheFileAreNWithTheirPairCountAndNames) {
    const auto file = WritePlain({"1", "3", "date", "name", "A", "B", "C", "111"});
    GroupDataContents contents;
    ASSERT_TRUE(ReadGroupDataFile(buffer_, file, key_, contents).ok());
    const GroupObjects objects = ObjectsOfGroupData(contents);
    EXPECT_EQ(objects.n, 3);
    // L is the number of pairs, 3 * 2 / 2 = 3, which happens to equal n here.
    EXPECT_EQ(objects.L, 3);
    EXPECT_EQ(objects.objectNames, (std::vector<std::string>{"A", "B", "C"}));
    // Counts that were not read give a group of no objects and no pairs.
    const GroupObjects none = ObjectsOfGroupData(GroupDataContents{});
    EXPECT_EQ(none.n, 0);
    EXPECT_EQ(none.L, 0);
    EXPECT_TRUE(none.objectNames.empty());
}

TEST_F(GroupData, ZeroExpertsAndZeroObjectsAreAGroupToo) {
    ASSERT_TRUE(SaveGroupDataFile(buffer_, dir_ / "none.cry", key_, {}, {}).ok());
    GroupDataContents contents;
    ASSERT_TRUE(ReadGroupDataFile(buffer_, dir_ / "none.cry", key_, contents).ok());
    // An unset optional does not equal 0, so these checks also show that the counts were read.
    EXPECT_EQ(contents.m, 0);
    EXPECT_EQ(contents.n, 0);
    EXPECT_TRUE(contents.rows.empty());
}

// One refused pair of count lines. Both texts are expected back unchanged in the contents,
// whichever of them is at fault.
struct BadCounts {
    std::string mLine;
    std::string nLine;
    bool mRead;      // contents.m is set
    const char* msg; // after the file's name
};

class GroupDataCountsRefused : public GroupData, public testing::WithParamInterface<BadCounts> {};

TEST_P(GroupDataCountsRefused, QuotingTheText) {
    const auto file = WritePlain({GetParam().mLine, GetParam().nLine, "d", "n", "o", "1"});
    GroupDataContents contents;
    // Stands for the result of an earlier read; a refused read must clear it, or old names would
    // pass for those of the new file.
    contents.objectNames = {"stale"};
    const Status read = ReadGroupDataFile(buffer_, file, key_, contents);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, DisplayPath(file) + GetParam().msg);
    EXPECT_EQ(contents.mLine, GetParam().mLine);
    EXPECT_EQ(contents.nLine, GetParam().nLine);
    EXPECT_EQ(contents.m.has_value(), GetParam().mRead);
    // n is unset in each case: either m was refused before it, or n itself is at fault.
    EXPECT_FALSE(contents.n.has_value());
    EXPECT_TRUE(contents.rows.empty());
    EXPECT_TRUE(contents.objectNames.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GroupDataCountsRefused,
    testing::Values(
        BadCounts{"16", "1", false, ", line 0 (the number of experts): \"16\" is not between 0 and 15."},
        BadCounts{"-1", "1", false, ", line 0 (the number of experts): \"-1\" is not between 0 and 15."},
        BadCounts{"two", "1", false, ", line 0 (the number of experts): \"two\" is not an integer."},
        BadCounts{"", "", false, ", line 0 (the number of experts): \"\" is not an integer."},
        BadCounts{"1", "16", true, ", line 1 (the number of objects): \"16\" is not between 0 and 15."},
        BadCounts{"1", " 3", true, ", line 1 (the number of objects): \" 3\" is not an integer."},
        BadCounts{"1", "99999999999", true,
                  ", line 1 (the number of objects): \"99999999999\" is out of range (-2147483648 to "
                  "2147483647)."}));

TEST_F(GroupData, AnAnswerFileIsNoGroupDataFile) {
    // An answer file deciphers under the same key but begins with a date, so it is the check of
    // the first count that turns it away.
    fixtures::WriteAnswerFile(dir_ / "aPair.cry", fixtures::AnswerFile("a", {"x", "y"}, "1"));
    GroupDataContents contents;
    const Status read = ReadGroupDataFile(buffer_, dir_ / "aPair.cry", key_, contents);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message,
              DisplayPath(dir_ / "aPair.cry") +
                  ", line 0 (the number of experts): \"05.11.2012\" is not an integer.");
}

TEST_F(GroupData, AnUnreadableFileIsNamed) {
    GroupDataContents contents;
    const Status read = ReadGroupDataFile(buffer_, dir_ / "nothing.cry", key_, contents);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find(DisplayPath(dir_ / "nothing.cry")), std::string::npos);
    EXPECT_FALSE(contents.m.has_value());
}

TEST_F(GroupData, GroupCodeIsTheFileNameWithoutItsLastFourCharacters) {
    EXPECT_EQ(GroupCodeOfDataFile("/prog/Data/G7.cry"), "G7");
    EXPECT_EQ(GroupCodeOfDataFile(PathFromUtf8("Группа 12.cry")), "Группа 12");
    EXPECT_EQ(GroupCodeOfDataFile("/d/x.CRY"), "x");
    // The ending is cut whatever it is; its letters are not compared with ".cry".
    EXPECT_EQ(GroupCodeOfDataFile("/d/G7.txt"), "G7");
    EXPECT_EQ(GroupCodeOfDataFile("/d/.cry"), "");
    // Characters are counted, not bytes: this name has four characters in six bytes, and cutting
    // four bytes would leave one letter instead of nothing.
    EXPECT_EQ(GroupCodeOfDataFile(PathFromUtf8("/d/Гр.c")), "");
    EXPECT_EQ(GroupCodeOfDataFile(PathFromUtf8("/d/Гр.cr")), "Г");
}

TEST_F(GroupData, APlainTextOver16500BytesIsRefusedAndNothingIsWritten) {
    WriteBytes(dir_ / "G7.cry", "earlier");
    std::vector<ExpertRow> rows(15);
    for (ExpertRow& row : rows) {
        // The names alone take 15 * 1100 = 16500 bytes, so the counts, line ends and object names
        // push the text past the limit.
        row.name = std::string(1100, 'N');
    }
    const Status saved = SaveGroupDataFile(buffer_, dir_ / "G7.cry", key_, rows, ThreeObjects);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find(DisplayPath(dir_ / "G7.cry")), std::string::npos);
    EXPECT_NE(saved.error().message.find("16500"), std::string::npos) << saved.error().message;
    EXPECT_EQ(ReadBytes(dir_ / "G7.cry"), "earlier");
}

TEST_F(GroupData, AFailedSaveNamesTheFileAndLeavesTheEarlierOneIntact) {
    // A regular file stands where the folder should be, so nothing can be created below it.
    WriteBytes(dir_ / "file", "");
    const Status intoFile =
        SaveGroupDataFile(buffer_, dir_ / "file" / "G7.cry", key_, TwoExperts, ThreeObjects);
    ASSERT_FALSE(intoFile.ok());
    EXPECT_NE(intoFile.error().message.find(DisplayPath(dir_ / "file" / "G7.cry")), std::string::npos);

    // The half above has already run; the skip concerns just the part that needs permissions to be
    // enforced.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    std::filesystem::create_directory(dir_ / "locked");
    WriteBytes(dir_ / "locked" / "G7.cry", "earlier");
    // Listing and entering the folder stay allowed, creating or replacing an entry in it does not.
    std::filesystem::permissions(dir_ / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const Status locked =
        SaveGroupDataFile(buffer_, dir_ / "locked" / "G7.cry", key_, TwoExperts, ThreeObjects);
    // Restored before the ASSERT, which leaves the test at once on failure and would otherwise
    // leave behind a folder that cannot be emptied.
    std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_all);
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(ReadBytes(dir_ / "locked" / "G7.cry"), "earlier");
}

} // namespace
} // namespace zevo
