#include "core/Windows1251.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>
#include <utility>

namespace zevo {
namespace {

// Windows-1251 is a single-byte code page, so ICU's mapping is read once into a table of the 256 bytes
// and a sorted reverse table; conversions are then lookups.
struct CodePage {
    std::array<UChar32, 256> toUnicode{};
    std::array<std::pair<UChar32, unsigned char>, 256> fromUnicode{};

    CodePage() {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-1251", &status);
        assert(U_SUCCESS(status));
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar unit[2] = {0, 0};
            status = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int32_t units = ucnv_toUChars(converter, unit, 2, &byte, 1, &status);
            toUnicode[static_cast<std::size_t>(b)] = (U_SUCCESS(status) && units == 1) ? unit[0] : 0xFFFD;
            fromUnicode[static_cast<std::size_t>(b)] = {toUnicode[static_cast<std::size_t>(b)],
                                                        static_cast<unsigned char>(b)};
        }
        ucnv_close(converter);
        std::sort(fromUnicode.begin(), fromUnicode.end());
    }

    // The byte for `c`, or -1 when the code page lacks it.
    int ByteFor(UChar32 c) const {
        if (c < 0x80) {
            return c;
        }
        const auto it =
            std::lower_bound(fromUnicode.begin(), fromUnicode.end(), std::pair<UChar32, unsigned char>{c, 0});
        return (it != fromUnicode.end() && it->first == c) ? it->second : -1;
    }
};

const CodePage& Table() {
    static const CodePage table;
    return table;
}

} // namespace

std::string Windows1251ToUtf8(std::string_view bytes) {
    const CodePage& table = Table();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
            continue;
        }
        const UChar32 c = table.toUnicode[b];
        uint8_t buffer[4];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, c);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return out;
}

std::string Utf8ToWindows1251(std::string_view utf8) {
    const CodePage& table = Table();
    std::string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const int b = c < 0 ? -1 : table.ByteFor(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool FitsWindows1251(std::string_view utf8) {
    const CodePage& table = Table();
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || table.ByteFor(c) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace zevo
