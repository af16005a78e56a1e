/*
 * Checks the bytes of a cipher key from its three sources: the default, a UTF-8 setting and the
 * environment. The plain tests call FromSetting directly. Those on KeyVariable change the
 * environment of the whole process, so the fixture saves the variable before each test and puts it
 * back after.
 */
#include "files/CipherKey.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace zevo {
namespace {

TEST(CipherKey, DefaultIsTheBuiltInSixteenCharacters) {
    EXPECT_EQ(CipherKey().bytes(), "\xdd\xea\xf1\xef\xe5\xf0\xf2\x23\xcf\xe0\xf0\xfb\x2d\x30\x31\x21");
}

TEST(CipherKey, SettingIsConvertedToWindows1251) {
    const Result<CipherKey> one = CipherKey::FromSetting("k");
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one->bytes(), "k");
    const Result<CipherKey> sixteen = CipherKey::FromSetting("Ключ-шифра №16ок");
    ASSERT_TRUE(sixteen.ok()) << sixteen.error().message;
    // The limit counts converted characters: this setting takes 29 bytes in UTF-8 but 16 in
    // Windows-1251.
    EXPECT_EQ(sixteen->bytes().size(), 16u);
    EXPECT_EQ(sixteen->bytes().substr(0, 4), "\xca\xeb\xfe\xf7");
}

TEST(CipherKey, RefusedSettingsNeverShowTheKey) {
    // In turn: empty, 17 ASCII characters, 17 characters in Cyrillic, a character Windows-1251
    // lacks, and malformed UTF-8.
    for (const std::string setting :
         {"", "seventeen chars!!", "Семнадцать знаков", "ключ中", "bad\xff utf8"}) {
        SCOPED_TRACE(setting);
        const Result<CipherKey> key = CipherKey::FromSetting(setting);
        ASSERT_FALSE(key.ok());
        EXPECT_NE(key.error().message.find(CipherKeyVariable), std::string::npos) << key.error().message;
        // An empty string is found at position 0 of any message, so the search below would fail
        // for it.
        if (!setting.empty()) {
            EXPECT_EQ(key.error().message.find(setting.substr(0, 3)), std::string::npos)
                << key.error().message;
        }
    }
}

class KeyVariable : public testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv(CipherKeyVariable)) {
            saved_ = value;
        }
    }
    void TearDown() override {
        // An empty optional means the variable was unset, which differs from set but empty.
        if (saved_) {
            setenv(CipherKeyVariable, saved_->c_str(), 1);
        } else {
            unsetenv(CipherKeyVariable);
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(KeyVariable, UnsetGivesTheDefault) {
    unsetenv(CipherKeyVariable);
    const Result<CipherKey> key = CipherKey::FromEnvironment();
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->bytes(), CipherKey().bytes());
}

TEST_F(KeyVariable, SetReplacesTheDefault) {
    setenv(CipherKeyVariable, "Пароль", 1);
    const Result<CipherKey> key = CipherKey::FromEnvironment();
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->bytes(), "\xcf\xe0\xf0\xee\xeb\xfc");
}

TEST_F(KeyVariable, SetButEmptyIsAnError) {
    setenv(CipherKeyVariable, "", 1);
    EXPECT_FALSE(CipherKey::FromEnvironment().ok());
}

} // namespace
} // namespace zevo
