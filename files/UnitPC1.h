#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zevo {

// The texts one call handles at most: the output area of the cipher holds 33000 characters.
inline constexpr std::size_t Pc1MaxEncipherBytes = 16500;
inline constexpr std::size_t Pc1MaxDecipherBytes = 33000;

// The cipher's state for one call: the working key, the eight subkey words, the carry and chain words.
struct Pc1State {
    std::array<uint8_t, 16> key{};
    std::array<uint16_t, 8> W{};
    uint16_t S = 0;
    uint16_t X = 0;

    // Loads the working key from `key` (zero-padded to 16 bytes; bytes after the 16th are not used).
    explicit Pc1State(std::string_view key);
};

// The step function on subkey word i (0..7); returns the step result.
uint16_t Pc1Code(Pc1State& state, int i);

// The key schedule, run once per byte; returns the keystream byte.
uint8_t Pc1Assemble(Pc1State& state);

// The letter form of the first `count` bytes of `plain`: two letters 'a' to 'p' per byte.
std::string Pc1Encipher(std::string_view key, std::string_view plain, std::size_t count);

// The plain bytes of the first `length` characters of `text`, one per complete pair; the result ends at
// its first zero byte. Characters other than 'a' to 'p' stand for 0.
std::string Pc1Decipher(std::string_view key, std::string_view text, std::size_t length);

} // namespace zevo
