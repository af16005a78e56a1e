/*
 * Checks how a group's list of objects is typed, stored and found again. CheckObjectList turns
 * typed text into names or into a message with the line at fault, and CreateGroupFolder stores a
 * list as objects.txt. ReadGroupFolderObjects gets it back from there or from the answer files,
 * and fails if the two disagree. The second test takes one folder through these states in turn, so
 * its steps depend on their order.
 */
#include "files/GroupFolder.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "files/AnswerFileWriter.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::WriteBytes;

class GroupFolder : public testing::Test {
protected:
    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices("ru_RU");
    CipherKey key_;
    LineBuffer buffer_;
    fixtures::TempDir dir_;
};

TEST_F(GroupFolder, ObjectListsAreCheckedLineByLine) {
    // Blanks around a name, a CR before the line feed and empty lines at the end are dropped. An
    // empty line between two names is refused below instead.
    const Result<std::vector<std::string>> good = CheckObjectList("  Кофе \r\nЧай\n\n\n", *locale_);
    ASSERT_TRUE(good.ok()) << good.error().message;
    EXPECT_EQ(good.value(), (std::vector<std::string>{"Кофе", "Чай"}));
    std::string sixteen;
    // One past the upper limit of 15; the final line feed does not count as a seventeenth line.
    for (int k = 1; k <= 16; ++k) {
        sixteen += "O" + std::to_string(k) + "\n";
    }
    // Names that differ only in case count as repeats, and the message points to both lines.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"Кофе", "Нужно от 2 до 15 объектов, по одному в строке; сейчас 1."},
        {sixteen, "Нужно от 2 до 15 объектов, по одному в строке; сейчас 16."},
        {"Кофе\n\nЧай", "Строка 2: пустое имя объекта."},
        {"Кофе\nЧай\nкофе", "Строка 3: объект «кофе» уже есть в строке 1."},
        {"Кофе\nMatcha 抹茶",
         "Строка 2: в имени «Matcha 抹茶» есть знак, которого нет в кодировке Windows-1251."},
    };
    for (const auto& [text, message] : refused) {
        const Result<std::vector<std::string>> read = CheckObjectList(text, *locale_);
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().message, message);
    }
    EXPECT_FALSE(CheckGroupCode("").ok());
    EXPECT_FALSE(CheckGroupCode("a/b").ok());
    EXPECT_FALSE(CheckGroupCode("..").ok());
    EXPECT_TRUE(CheckGroupCode("Кофейня 2").ok());
}

TEST_F(GroupFolder, ANewFolderGivesItsObjectsToTheFirstExpertAndAgreesWithTheFiles) {
    const Result<fs::path> created = CreateGroupFolder(dir_.path(), "Кофейня", {"Кофе", "Чай", "Какао"});
    ASSERT_TRUE(created.ok()) << created.error().message;
    const fs::path folder = created.value();
    EXPECT_EQ(ReadBytes(folder / "objects.txt"), "Кофе\nЧай\nКакао\n");
    // A code already in use is refused, even with other objects.
    EXPECT_FALSE(CreateGroupFolder(dir_.path(), "Кофейня", {"A", "B"}).ok());

    Result<std::vector<std::string>> objects = ReadGroupFolderObjects(folder, key_, *locale_, buffer_);
    ASSERT_TRUE(objects.ok()) << objects.error().message;
    EXPECT_EQ(objects.value(), (std::vector<std::string>{"Кофе", "Чай", "Какао"}));

    ASSERT_TRUE(SaveAnswerFile(buffer_, folder / "XPair.cry", key_,
                               {ExpertRow{"X", 1, "", "101"}, objects.value(), "", ""})
                    .ok());
    EXPECT_TRUE(ReadGroupFolderObjects(folder, key_, *locale_, buffer_).ok());
    // With the list gone, the names come from the answer file.
    fs::remove(folder / "objects.txt");
    EXPECT_EQ(ReadGroupFolderObjects(folder, key_, *locale_, buffer_).value(), objects.value());
    // Two names against the answer file's three: neither source wins, the read fails.
    WriteBytes(folder / "objects.txt", "\xEF\xBB\xBFКофе\nЧай\n");
    EXPECT_FALSE(ReadGroupFolderObjects(folder, key_, *locale_, buffer_).ok());
    EXPECT_FALSE(ReadGroupFolderObjects(dir_ / "none", key_, *locale_, buffer_).ok());
}

} // namespace
} // namespace zevo
