#include "files/UnitPC1.h"

#include <algorithm>
#include <cassert>

namespace zevo {
namespace {

constexpr uint16_t StepFactorS = 0x015A;
constexpr uint16_t StepFactorW = 0x4E35;

// Products of 16-bit words are taken modulo 65536; the casts keep the arithmetic unsigned (uint16_t
// operands promote to int, whose products could overflow).
uint16_t Mul(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

uint16_t Add(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(static_cast<uint32_t>(a) + b);
}

uint16_t KeyWord(const Pc1State& state, std::size_t k) {
    return static_cast<uint16_t>((static_cast<uint16_t>(state.key[2 * k]) << 8) | state.key[2 * k + 1]);
}

// The letter form of one enciphered byte: 'a' plus the high four bits, then 'a' plus the low four bits.
void AppendLetters(std::string& out, uint8_t c) {
    out += static_cast<char>('a' + (c >> 4));
    out += static_cast<char>('a' + (c & 0x0F));
}

// Every character that is not one of the sixteen letters counts as 0.
uint8_t LetterValue(char ch) {
    return (ch >= 'a' && ch <= 'p') ? static_cast<uint8_t>(ch - 'a') : 0;
}

void MixIntoKey(Pc1State& state, uint8_t plain) {
    for (uint8_t& byte : state.key) {
        byte ^= plain;
    }
}

} // namespace

Pc1State::Pc1State(std::string_view keyText) {
    const std::size_t count = std::min(keyText.size(), key.size());
    for (std::size_t k = 0; k < count; ++k) {
        key[k] = static_cast<uint8_t>(keyText[k]);
    }
}

uint16_t Pc1Code(Pc1State& state, int i) {
    assert(i >= 0 && i < 8);
    const auto slot = static_cast<std::size_t>(i);
    const uint16_t w = state.W[slot];
    const uint16_t s = state.S;
    const uint16_t x = state.X;
    state.S = Mul(StepFactorS, w);
    state.X = Add(Add(Mul(StepFactorS, w), Mul(StepFactorW, Add(x, static_cast<uint16_t>(i)))), s);
    state.W[slot] = Add(Mul(StepFactorW, w), 1);
    return static_cast<uint16_t>(state.W[slot] ^ state.X);
}

uint8_t Pc1Assemble(Pc1State& state) {
    state.W[0] = KeyWord(state, 0);
    uint16_t mixed = Pc1Code(state, 0);
    for (std::size_t k = 1; k < 8; ++k) {
        state.W[k] = static_cast<uint16_t>(state.W[k - 1] ^ KeyWord(state, k));
        mixed ^= Pc1Code(state, static_cast<int>(k));
    }
    return static_cast<uint8_t>((mixed >> 8) ^ (mixed & 0xFF));
}

std::string Pc1Encipher(std::string_view key, std::string_view plain, std::size_t count) {
    assert(count <= plain.size());
    Pc1State state(key);
    std::string out;
    out.reserve(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto p = static_cast<uint8_t>(plain[k]);
        const uint8_t e = Pc1Assemble(state);
        MixIntoKey(state, p);
        AppendLetters(out, static_cast<uint8_t>(p ^ e));
    }
    return out;
}

std::string Pc1Decipher(std::string_view key, std::string_view text, std::size_t length) {
    assert(length <= text.size());
    Pc1State state(key);
    std::string out;
    out.reserve(length / 2);
    for (std::size_t position = 0; position + 1 < length; position += 2) {
        const auto c =
            static_cast<uint8_t>(16 * LetterValue(text[position]) + LetterValue(text[position + 1]));
        const uint8_t e = Pc1Assemble(state);
        const auto p = static_cast<uint8_t>(c ^ e);
        // The result is a zero-terminated string: nothing after its first zero byte is ever seen.
        if (p == 0) {
            break;
        }
        MixIntoKey(state, p);
        out += static_cast<char>(p);
    }
    return out;
}

} // namespace zevo
