/*
 * Saves one expert's answers as an enciphered Windows-1251 file and checks the name, the layout
 * and the refusals. Save hands the fixture's buffer and key to SaveAnswerFile; the tests then
 * judge the bytes on disk, the returned message, or the rows that OpenGroupFolder reads back.
 * Saving and opening have to use the same key, so both take it from the fixture. A refused save
 * must leave the disk as it was.
 */
#include "files/AnswerFileWriter.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/Windows1251.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::TempDir;
using fixtures::WriteBytes;

const std::vector<std::string> Objects = {"Кофе", "Чай «Эрл Грей»", "Какао"};

// Three objects make 3 * 2 / 2 = 3 pairs, so the answers must be three characters for the contents
// to be accepted. Tests pass another length or alter the returned value to provoke a refusal.
AnswerFileContents Contents(std::string name, std::string answers, int32_t code = 17) {
    return AnswerFileContents{ExpertRow{std::move(name), code, "05.11.2012", std::move(answers)}, Objects,
                              "Анкета эксперта", "03-123456-7"};
}

class AnswerFileWriter : public testing::Test {
protected:
    Status Save(const fs::path& file, const AnswerFileContents& contents) {
        return SaveAnswerFile(buffer_, file, key_, contents);
    }
    TempDir dir_;
    CipherKey key_;
    LineBuffer buffer_;
    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices("ru_RU");
};

// Each unusable character, the tab included, becomes one underscore. A number goes before the
// suffix, so the name still ends in Pair.cry, the ending by which a folder's answer files are
// found.
TEST_F(AnswerFileWriter, FileNamesReplaceWhatNoFileNameHolds) {
    EXPECT_EQ(AnswerFileName("Иванов И.И."), "Иванов И.И.Pair.cry");
    EXPECT_EQ(AnswerFileName("a/b\\c:d*e?f\"g<h>i|j\tk"), "a_b_c_d_e_f_g_h_i_j_kPair.cry");
    EXPECT_EQ(AnswerFileName("Иванов", 2), "Иванов (2)Pair.cry");
    EXPECT_EQ(AnswerFileName("Иванов", 3), "Иванов (3)Pair.cry");
}

TEST_F(AnswerFileWriter, WritesTheLayoutThatOpeningReadsBack) {
    const fs::path folder = dir_ / PathFromUtf8("Кофейня");
    fs::create_directories(folder);
    ASSERT_TRUE(
        Save(folder / PathFromUtf8(AnswerFileName("Иванов И.И.")), Contents("Иванов И.И.", "101")).ok());
    ASSERT_TRUE(Save(folder / PathFromUtf8(AnswerFileName("Петров")), Contents("Петров", "010", -3)).ok());

    // The plain text line by line, CR LF after each, Windows-1251.
    const std::string letters = ReadBytes(folder / PathFromUtf8("Иванов И.И.Pair.cry"));
    // The file is letters from end to end: the line breaks of the text are enciphered too, and
    // none follows the last letter.
    EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnop"), std::string::npos);
    LineBuffer plain;
    plain.SetText(letters);
    ASSERT_TRUE(DecipherLineBuffer(plain, key_).ok());
    const std::vector<std::string> lines = {
        "05.11.2012", "17", "Иванов И.И.", "ZEVO-Pair 2.01", "Анкета эксперта", "03-123456-7", "",   "",
        "",           "3",  "3",           "Кофе",           "Чай «Эрл Грей»",  "Какао",       "101"};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(plain.Line(static_cast<int64_t>(k)), lines[k]) << k;
    }
    std::string expected;
    for (const std::string& line : lines) {
        expected += Utf8ToWindows1251(line) + "\r\n";
    }
    // Line returns text without its line break, so the bytes are compared as well; this is what
    // proves the CR LF, also after the last line.
    EXPECT_EQ(Pc1Decipher(key_.bytes(), letters, letters.size()), expected);

    const Result<OpenedGroup> group = OpenGroupFolder(folder, key_, *locale_, buffer_);
    ASSERT_TRUE(group.ok()) << group.error().message;
    ASSERT_EQ(group->rows.size(), 2u);
    EXPECT_EQ(group->rows[0], (ExpertRow{"Иванов И.И.", 17, "05.11.2012", "101"}));
    EXPECT_EQ(group->rows[1], (ExpertRow{"Петров", -3, "05.11.2012", "010"}));
    EXPECT_EQ(group->objects.n, 3);
    EXPECT_EQ(group->objects.L, 3);
    EXPECT_EQ(group->objects.objectNames, Objects);
    EXPECT_EQ(group->groupCode, "Кофейня");
}

// The limit counts files in the folder, not saves: E16 would add a sixteenth file, while E3
// already has one and replacing it keeps the count at 15.
TEST_F(AnswerFileWriter, RefusesASixteenthExpertButReplacesOneOfFifteen) {
    const fs::path folder = dir_ / "G";
    fs::create_directories(folder);
    for (int k = 1; k <= 15; ++k) {
        ASSERT_TRUE(
            Save(folder / AnswerFileName("E" + std::to_string(k)), Contents("E" + std::to_string(k), "111"))
                .ok());
    }
    const Status sixteenth = Save(folder / AnswerFileName("E16"), Contents("E16", "111"));
    ASSERT_FALSE(sixteenth.ok());
    EXPECT_EQ(sixteenth.error().message,
              DisplayPath(folder) + " already holds 15 answer files; a group has at most 15 experts.");
    EXPECT_FALSE(fs::exists(folder / "E16Pair.cry"));
    EXPECT_TRUE(Save(folder / AnswerFileName("E3"), Contents("E3", "000")).ok());
}

TEST_F(AnswerFileWriter, RefusesWhatTheFileCannotHoldAndLeavesTheOldFile) {
    const fs::path file = dir_ / "XPair.cry";
    WriteBytes(file, "old");
    struct Case {
        AnswerFileContents contents;
        std::string message;
    };
    // One object has 1 * 0 / 2 = 0 pairs, so empty answers fit it and the number of objects is the
    // one thing wrong.
    AnswerFileContents oneObject = Contents("X", "");
    oneObject.objectNames = {"Кофе"};
    AnswerFileContents emptyObject = Contents("X", "111");
    emptyObject.objectNames[1] = "";
    AnswerFileContents badDate = Contents("X", "111");
    badDate.row.assessmentDate = "5\n11";
    // The name with a NUL is built with its length of 3, since a bare literal would end at the NUL
    // and pass as a plain X.
    const std::vector<Case> cases = {
        {Contents("Łukasz", "111"),
         "The expert's name \"Łukasz\" holds a character that the Windows-1251 code page lacks."},
        {Contents("", "111"), "The expert's name is empty."},
        {badDate, "The assessment date \"5?11\" holds a line break."},
        {Contents(std::string("X\0Y", 3), "111"),
         "The expert's name \"X?Y\" holds the control character U+0000."},
        {Contents("X\x7f", "111"), "The expert's name \"X?\" holds the control character U+007F."},
        {oneObject, "A group has 2 to 15 objects, not 1."},
        {emptyObject, "An object name is empty."},
        {Contents("X", "11"), "The answers of \"X\" must be 3 characters \"0\" or \"1\", not \"11\"."},
        {Contents("X", "1a1"), "The answers of \"X\" must be 3 characters \"0\" or \"1\", not \"1a1\"."},
    };
    for (const Case& c : cases) {
        const Status saved = Save(file, c.contents);
        ASSERT_FALSE(saved.ok()) << c.message;
        EXPECT_EQ(saved.error().message, "Cannot save " + DisplayPath(file) + ": " + c.message);
        EXPECT_EQ(ReadBytes(file), "old");
    }
    // A folder standing where the file should go makes the save fail too, and must not be
    // replaced.
    fs::create_directory(dir_ / "FolderPair.cry");
    EXPECT_FALSE(Save(dir_ / "FolderPair.cry", Contents("X", "111")).ok());
    EXPECT_TRUE(fs::is_directory(dir_ / "FolderPair.cry"));
}

} // namespace
} // namespace zevo
