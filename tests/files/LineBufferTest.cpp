/*
 * Tests a text buffer that holds Windows-1251 bytes but gives out and takes in single lines as
 * UTF-8. Loading a file turns a lone CR or LF into CRLF, while setting the text and saving it keep
 * the bytes as they are. The cipher calls replace the text of the buffer they are given, and
 * ReadIntegerLine takes a line by its 0-based number. Parts of the error messages are pinned here,
 * so message and test change together.
 */
#include "files/LineBuffer.h"

#include <climits>
#include <string>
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

struct LoadCase {
    std::string file;
    std::string text;
};

// A CR directly followed by LF is one break; in any other order each counts by itself. So "\n\r"
// gives two breaks, "\r\r\n" is a lone CR and then a CRLF, and "\r\n\n\r\r" gives four.
TEST(LineBuffer, LoadTurnsLoneCrAndLoneLfIntoCrLf) {
    const LoadCase cases[] = {
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"x\n", "x\r\n"},
        {"x\r", "x\r\n"},
        {"\r\n\n\r\r", "\r\n\r\n\r\n\r\n"},
        {"", ""},
    };
    TempDir dir;
    // All cases share one buffer, so a load must replace the earlier text: the last, empty file
    // has to clear the four breaks loaded before it.
    LineBuffer buffer;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        WriteBytes(dir / "f", c.file);
        ASSERT_TRUE(buffer.LoadFile(dir / "f").ok());
        EXPECT_EQ(buffer.Text(), c.text);
    }
}

TEST(LineBuffer, FailedLoadNamesTheFileAndKeepsTheText) {
    TempDir dir;
    LineBuffer buffer;
    buffer.SetText("kept");
    const Status loaded = buffer.LoadFile(dir / "none.cry");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find(DisplayPath(dir / "none.cry")), std::string::npos);
    EXPECT_EQ(buffer.Text(), "kept");
}

// Two characters decipher to one byte, so an odd last character adds nothing and 2 *
// Pc1MaxDecipherBytes + 1 still loads. One more character completes a pair beyond the limit.
TEST(LineBuffer, LoadRefusesAFileTooLargeForOneDecipherCall) {
    TempDir dir;
    LineBuffer buffer;
    WriteBytes(dir / "largest", std::string(2 * Pc1MaxDecipherBytes + 1, 'a'));
    EXPECT_TRUE(buffer.LoadFile(dir / "largest").ok());
    WriteBytes(dir / "larger", std::string(2 * Pc1MaxDecipherBytes + 2, 'a'));
    const Status loaded = buffer.LoadFile(dir / "larger");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find(DisplayPath(dir / "larger")), std::string::npos);
}

TEST(LineBuffer, LinesSplitAtEveryKindOfLineBreak) {
    LineBuffer buffer;
    buffer.SetText("zero\r\none\rtwo\nthree\r\n\r\nfive\r\n");
    const std::vector<std::string> expected = {"zero", "one", "two", "three", "", "five", ""};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(buffer.Line(static_cast<int64_t>(k)), expected[k]) << k;
    }
    // A number out of range gives an empty string, so callers cannot tell a missing line from a
    // blank one. The extreme values would expose arithmetic that overflows on the line number.
    EXPECT_EQ(buffer.Line(-1), "");
    EXPECT_EQ(buffer.Line(INT64_MAX), "");
    EXPECT_EQ(buffer.Line(INT64_MIN), "");
    buffer.SetText("no break");
    EXPECT_EQ(buffer.Line(0), "no break");
    EXPECT_EQ(buffer.Line(1), "");
    buffer.Clear();
    EXPECT_EQ(buffer.Line(0), "");
}

TEST(LineBuffer, LinesComeOutAndGoInAsUtf8) {
    LineBuffer buffer;
    buffer.SetText("\xc8\xe2\xe0\xed\xee\xe2\r\n");
    EXPECT_EQ(buffer.Line(0), "Иванов");
    buffer.AppendLine("Объект 2");
    buffer.AppendLine("");
    EXPECT_EQ(buffer.Text(), "\xc8\xe2\xe0\xed\xee\xe2\r\n\xce\xe1\xfa\xe5\xea\xf2 2\r\n\r\n");
    EXPECT_EQ(buffer.Line(1), "Объект 2");
    EXPECT_EQ(buffer.Line(2), "");
}

TEST(LineBuffer, SaveWritesTheTextByteForByte) {
    TempDir dir;
    LineBuffer buffer;
    buffer.AppendLine("abc");
    // SetText neither converts the lone CR nor completes the break, and SaveFile must not do so
    // either.
    buffer.SetText(buffer.Text() + "tail\r");
    ASSERT_TRUE(buffer.SaveFile(dir / "out").ok());
    EXPECT_EQ(ReadBytes(dir / "out"), "abc\r\ntail\r");
}

TEST(LineBuffer, EncipherGivesOneLineAndDecipherBringsTheLinesBack) {
    const CipherKey key;
    LineBuffer buffer;
    buffer.AppendLine("05.11.2012");
    buffer.AppendLine("Петров");
    const std::string plain = buffer.Text();
    ASSERT_TRUE(EncipherLineBuffer(buffer, key).ok());
    EXPECT_EQ(buffer.Text(), Pc1Encipher(key.bytes(), plain, plain.size()));
    EXPECT_EQ(buffer.Text().find_first_of("\r\n"), std::string::npos);

    // As an editor might leave it: a line break after the letters.
    buffer.SetText(buffer.Text() + "\r\n");
    ASSERT_TRUE(DecipherLineBuffer(buffer, key).ok());
    EXPECT_EQ(buffer.Text().substr(0, plain.size()), plain);
    EXPECT_EQ(buffer.Line(0), "05.11.2012");
    EXPECT_EQ(buffer.Line(1), "Петров");
}

// The pinned messages fix the limits: 16500 bytes to encipher, and 33000 bytes to decipher, which
// is 66001 characters with an odd last one.
TEST(LineBuffer, CipherCallsRefuseTextsBeyondTheOutputArea) {
    const CipherKey key;
    LineBuffer buffer;
    buffer.SetText(std::string(Pc1MaxEncipherBytes, 'x'));
    EXPECT_TRUE(EncipherLineBuffer(buffer, key).ok());
    buffer.SetText(std::string(Pc1MaxEncipherBytes + 1, 'x'));
    const Status enciphered = EncipherLineBuffer(buffer, key);
    ASSERT_FALSE(enciphered.ok());
    EXPECT_NE(enciphered.error().message.find("16501 bytes"), std::string::npos)
        << enciphered.error().message;
    EXPECT_EQ(buffer.Text().size(), Pc1MaxEncipherBytes + 1);

    buffer.SetText(std::string(2 * Pc1MaxDecipherBytes + 1, 'b'));
    EXPECT_TRUE(DecipherLineBuffer(buffer, key).ok());
    buffer.SetText(std::string(2 * Pc1MaxDecipherBytes + 2, 'b'));
    const Status deciphered = DecipherLineBuffer(buffer, key);
    ASSERT_FALSE(deciphered.ok());
    EXPECT_NE(deciphered.error().message.find("66002 characters"), std::string::npos);
}

struct IntegerCase {
    std::string line;
    std::optional<int32_t> value;
};

class IntegerLine : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerLine, IsAnOptionalMinusAndDecimalDigitsThatFit32Bits) {
    LineBuffer buffer;
    // The neighbours make a wrong line number show, and the conversion is needed because SetText
    // takes Windows-1251 bytes.
    buffer.SetText(Utf8ToWindows1251("first\r\n" + GetParam().line + "\r\nlast\r\n"));
    const Result<int32_t> read = ReadIntegerLine(buffer, 1, "/g/G7/AlphaPair.cry", "the number of objects");
    if (GetParam().value) {
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read.value(), *GetParam().value);
    } else {
        ASSERT_FALSE(read.ok());
        const std::string& message = read.error().message;
        EXPECT_EQ(message.rfind("\"/g/G7/AlphaPair.cry\", line 1 (the number of objects): \"", 0), 0u)
            << message;
        EXPECT_NE(message.find("\"" + GetParam().line + "\""), std::string::npos) << message;
    }
}

// Leading zeros do not mean octal, so 007 is 7. Both ends of the 32-bit range are tested along
// with the first value beyond them, and the long run of nines overflows a signed 64-bit number
// too.
INSTANTIATE_TEST_SUITE_P(Texts, IntegerLine,
                         testing::Values(IntegerCase{"0", 0}, IntegerCase{"-0", 0}, IntegerCase{"17", 17},
                                         IntegerCase{"007", 7}, IntegerCase{"-15", -15},
                                         IntegerCase{"2147483647", INT32_MAX},
                                         IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"", std::nullopt},
                                         IntegerCase{" 5", std::nullopt}, IntegerCase{"5 ", std::nullopt},
                                         IntegerCase{"+5", std::nullopt}, IntegerCase{"-", std::nullopt},
                                         IntegerCase{"--5", std::nullopt}, IntegerCase{"5.0", std::nullopt},
                                         IntegerCase{"0x10", std::nullopt}, IntegerCase{"abc", std::nullopt},
                                         IntegerCase{"пять", std::nullopt},
                                         IntegerCase{"2147483648", std::nullopt},
                                         IntegerCase{"-2147483649", std::nullopt},
                                         IntegerCase{"99999999999999999999", std::nullopt}));

TEST(IntegerLine, QuotesAMissingLineControlCharactersAndLongTextFitForAMessage) {
    LineBuffer buffer;
    buffer.SetText("\t5\r\n" + std::string(100, '7') + "x\r\n");
    const Result<int32_t> tab = ReadIntegerLine(buffer, 0, "f", "the expert's code");
    ASSERT_FALSE(tab.ok());
    EXPECT_EQ(tab.error().message, "\"f\", line 0 (the expert's code): \"?5\" is not an integer.");
    const Result<int32_t> longText = ReadIntegerLine(buffer, 1, "f", "the answer length");
    ASSERT_FALSE(longText.ok());
    EXPECT_EQ(longText.error().message,
              "\"f\", line 1 (the answer length): \"" + std::string(40, '7') + "...\" is not an integer.");
    const Result<int32_t> missing = ReadIntegerLine(buffer, 9, "f", "the number of objects");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "\"f\", line 9 (the number of objects): \"\" is not an integer.");
}

} // namespace
} // namespace zevo
