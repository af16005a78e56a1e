/*
 * Tests a stream cipher that writes each enciphered byte as two letters from a to p. Every call
 * builds its state anew from the key, and the state moves on with the text, so equal bytes can
 * give different pairs. Deciphered text ends at the first zero byte, so the round trips use plain
 * text without one. Known answers hold the format fixed, since a round trip alone would also pass
 * if both directions changed alike.
 */
#include "files/UnitPC1.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "files/CipherKey.h"

namespace zevo {
namespace {

// The string copies the bytes before the temporary CipherKey is destroyed. It has to be defined
// above KnownAnswers, which uses it during initialisation.
const std::string DefaultKey(CipherKey().bytes());

// Plain bytes without a zero, which would end a deciphered text.
std::string NonZeroBytes(std::size_t count, unsigned seed) {
    // The same seed repeats the same bytes within one build, but the distribution may give others
    // with another standard library. The tests need only repeatable bytes from 1 to 255.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text(count, '\0');
    for (char& ch : text) {
        ch = static_cast<char>(byte(random));
    }
    return text;
}

std::string Encipher(std::string_view key, std::string_view plain) {
    return Pc1Encipher(key, plain, plain.size());
}
std::string Decipher(std::string_view key, std::string_view text) {
    return Pc1Decipher(key, text, text.size());
}

TEST(Pc1Code, StepFunctionWorkedByHand) {
    // W[0] = 0xDDEA (the default key's first two bytes), S = X = 0:
    // S' = 0x015A * 0xDDEA = 0xEE44, X' = S' + 0x4E35 * 0 + 0 = 0xEE44, W' = 0x4E35 * 0xDDEA + 1 = 0x3D73,
    // R = 0x3D73 ^ 0xEE44 = 0xD337 (all modulo 65536).
    Pc1State state(DefaultKey);
    // W[0] is set by hand, so the figures rest on this one step; S and X must still be zero from
    // the constructor.
    state.W[0] = 0xDDEA;
    EXPECT_EQ(Pc1Code(state, 0), 0xD337);
    EXPECT_EQ(state.S, 0xEE44);
    EXPECT_EQ(state.X, 0xEE44);
    EXPECT_EQ(state.W[0], 0x3D73);
}

struct LetterCase {
    uint8_t enciphered;
    const char* letters;
};

class LetterForm : public testing::TestWithParam<LetterCase> {};

TEST_P(LetterForm, HighNibbleThenLowNibbleFromA) {
    // The first byte is enciphered with the keystream byte of the fresh state, so the plain byte
    // keystream ^ c enciphers to exactly c.
    Pc1State fresh(DefaultKey);
    const uint8_t keystream = Pc1Assemble(fresh);
    const std::string plain(1, static_cast<char>(keystream ^ GetParam().enciphered));
    EXPECT_EQ(Encipher(DefaultKey, plain), GetParam().letters);
}

// Each nibble is an offset from a: 0x3C is 3 and 12, so d and m. The last two cases would trade
// results if the nibbles were written in the wrong order.
INSTANTIATE_TEST_SUITE_P(Bytes, LetterForm,
                         testing::Values(LetterCase{0x00, "aa"}, LetterCase{0xFF, "pp"},
                                         LetterCase{0x3C, "dm"}, LetterCase{0x0F, "ap"},
                                         LetterCase{0xF0, "pa"}));

struct KnownAnswer {
    std::string key;
    std::string plain;
    std::string cry;
};

// Computed with a separate re-implementation of the cipher, not with this code.
const KnownAnswer KnownAnswers[] = {
    {DefaultKey, "A", "fc"},
    {DefaultKey, std::string(1, '\0'), "bd"},
    {DefaultKey, "AAAA", "fcogacol"},
    {DefaultKey, "2\r\n3\r\n", "cbanfgmfbgdo"},
    {DefaultKey, "\xdd\xea\xf1\xef\xe5\xf0\xf2", "mookcncfbknmll"}, // "Эксперт"
    {"a", "Hello", "imgphdlglc"},
    {std::string(16, '\xC0'), "xyz", "bpgmmm"}, // key bytes count as 192, not -64
};

// The first two answers confirm each other: "fc" is 0x52, and 0x41 ^ 0x52 = 0x13, which is the
// "bd" that a zero byte gives.
TEST(Pc1, KnownAnswers) {
    for (const KnownAnswer& known : KnownAnswers) {
        SCOPED_TRACE(known.cry);
        EXPECT_EQ(Encipher(known.key, known.plain), known.cry);
        // A plain text with a zero byte cannot come back whole.
        if (known.plain.find('\0') == std::string::npos) {
            EXPECT_EQ(Decipher(known.key, known.cry), known.plain);
        }
    }
}

TEST(Pc1, RoundTripsTextsOfOneTo16500Bytes) {
    for (const std::size_t size : {1u, 2u, 3u, 15u, 16u, 17u, 255u, 256u, 4097u, 16499u, 16500u}) {
        SCOPED_TRACE(size);
        const std::string plain = NonZeroBytes(size, static_cast<unsigned>(size));
        const std::string cry = Encipher(DefaultKey, plain);
        ASSERT_EQ(cry.size(), 2 * size);
        EXPECT_EQ(cry.find_first_not_of("abcdefghijklmnop"), std::string::npos);
        EXPECT_EQ(Decipher(DefaultKey, cry), plain);
    }
}

TEST(Pc1, EnciphersOnlyTheCountedBytes) {
    EXPECT_EQ(Pc1Encipher(DefaultKey, "AAAAxyz", 4), "fcogacol");
    // For deciphering, the count is in characters: 8 letters give 4 bytes, and the final "pp" is
    // left out.
    EXPECT_EQ(Pc1Decipher(DefaultKey, "fcogacolpp", 8), "AAAA");
}

TEST(Pc1, EmptyAndOneCharacterTexts) {
    EXPECT_EQ(Encipher(DefaultKey, ""), "");
    EXPECT_EQ(Decipher(DefaultKey, ""), "");
    EXPECT_EQ(Decipher(DefaultKey, "f"), "");
}

TEST(Pc1, IgnoresALastOddCharacter) {
    const std::string cry = Encipher(DefaultKey, "Answer");
    EXPECT_EQ(Decipher(DefaultKey, cry + "p"), "Answer");
    EXPECT_EQ(Decipher(DefaultKey, cry + "\r"), "Answer");
}

TEST(Pc1, CrLfAfterAnEvenTextIsOneMoreBytePair) {
    const std::string plain = "05.11.2012\r\n17\r\n";
    const std::string cry = Encipher(DefaultKey, plain);
    const std::string withBreak = Decipher(DefaultKey, cry + "\r\n");
    // CR and LF both stand for 0, so they decipher exactly like the pair "aa".
    EXPECT_EQ(withBreak, Decipher(DefaultKey, cry + "aa"));
    // 32 letters and the break make 34 characters, so 17 bytes. This also relies on the surplus
    // byte not being zero for this key and text; a zero would end the result at 16.
    ASSERT_EQ(withBreak.size(), plain.size() + 1);
    EXPECT_EQ(withBreak.substr(0, plain.size()), plain);
}

TEST(Pc1, NonLettersReadAsZeroWithoutShiftingThePairs) {
    const std::string plain = NonZeroBytes(400, 7);
    const std::string cry = Encipher(DefaultKey, plain);
    ASSERT_NE(cry.find('a'), std::string::npos);
    std::string disguised = cry;
    // The q is the first letter past p, and the capitals are outside the range as well. Dropping
    // such a character instead of reading it as zero would shift the pairs after it.
    const std::string strangers = "A9\r\n Zq~\x80";
    std::size_t next = 0;
    for (char& ch : disguised) {
        if (ch == 'a') {
            ch = strangers[next++ % strangers.size()];
        }
    }
    EXPECT_EQ(Decipher(DefaultKey, disguised), plain);
}

TEST(Pc1, ResultEndsAtTheFirstZeroByte) {
    const std::string plain = std::string("ab") + '\0' + "cd";
    const std::string cry = Encipher(DefaultKey, plain);
    EXPECT_EQ(Decipher(DefaultKey, cry), "ab");
}

TEST(Pc1, SameBytesGiveDifferentPairsAndEveryCallStartsFresh) {
    const std::string cry = Encipher(DefaultKey, "AAAA");
    EXPECT_NE(cry.substr(0, 2), cry.substr(2, 2));
    EXPECT_EQ(Encipher(DefaultKey, "AAAA"), cry);
    EXPECT_EQ(Decipher(DefaultKey, cry), "AAAA");
    EXPECT_EQ(Decipher(DefaultKey, cry), "AAAA");
}

TEST(Pc1, KeyIsZeroPaddedAndCutAfter16Bytes) {
    const std::string plain = "Paired comparisons";
    // Three key bytes and 13 zeros make up the 16. The next check holds only while the default key
    // fills 16 bytes itself, as otherwise "extra" would take up the free places.
    EXPECT_EQ(Encipher("key", plain), Encipher(std::string("key") + std::string(13, '\0'), plain));
    EXPECT_EQ(Encipher(DefaultKey + "extra", plain), Encipher(DefaultKey, plain));
    EXPECT_NE(Encipher("key", plain), Encipher("kez", plain));
    // A text enciphered under one key is garbage under another.
    EXPECT_NE(Decipher("other key", Encipher(DefaultKey, plain)), plain);
}

} // namespace
} // namespace zevo
