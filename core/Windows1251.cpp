/*
 * Converts between Windows-1251 bytes and UTF-8 through two lookup tables built from the system's
 * own mapping. The tables are built once, on first use, and only read afterwards. Decoding indexes
 * one table by byte; encoding and the fit test take one code point at a time and search the other,
 * so both agree on what the code page holds.
 */
#include "core/Windows1251.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "core/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/ucnv.h>
#endif

namespace zevo {
namespace {

// Windows-1251 is a single-byte code page, so the system's mapping (ICU's converter, or the Windows code
// page itself) is read once into a table of the 256 bytes and a sorted reverse table; conversions are
// then lookups, and a character the code page lacks is "?" on every system alike.
struct CodePage {
    std::array<char32_t, 256> toUnicode{};
    std::array<std::pair<char32_t, unsigned char>, 256> fromUnicode{};

    CodePage() {
#ifdef _WIN32
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            wchar_t unit[2] = {0, 0};
            const int units = ::MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &byte, 1, unit, 2);
            // A byte that the system does not map to exactly one unit stands as U+FFFD.
            toUnicode[static_cast<std::size_t>(b)] = units == 1 ? static_cast<char32_t>(unit[0]) : 0xFFFD;
        }
#else
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-1251", &status);
        assert(U_SUCCESS(status));
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar unit[2] = {0, 0};
            // ICU calls do nothing when handed a failed status, so without this one unmapped byte
            // would spoil all later ones.
            status = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int32_t units = ucnv_toUChars(converter, unit, 2, &byte, 1, &status);
            toUnicode[static_cast<std::size_t>(b)] =
                (U_SUCCESS(status) && units == 1) ? static_cast<char32_t>(unit[0]) : 0xFFFD;
        }
        ucnv_close(converter);
#endif
        for (int b = 0; b < 256; ++b) {
            fromUnicode[static_cast<std::size_t>(b)] = {toUnicode[static_cast<std::size_t>(b)],
                                                        static_cast<unsigned char>(b)};
        }
        // Pairs sort by code point first, the order that the binary search in ByteFor needs.
        std::sort(fromUnicode.begin(), fromUnicode.end());
    }

    // The byte for `c`, or -1 when the code page lacks it.
    int ByteFor(int32_t c) const {
        if (c < 0) {
            return -1;
        }
        if (c < 0x80) {
            return c;
        }
        // Byte 0 is the smallest partner, so the search lands on the first pair with this code
        // point, if there is one.
        const auto it = std::lower_bound(fromUnicode.begin(), fromUnicode.end(),
                                         std::pair<char32_t, unsigned char>{static_cast<char32_t>(c), 0});
        return (it != fromUnicode.end() && it->first == static_cast<char32_t>(c)) ? it->second : -1;
    }
};

const CodePage& Table() {
    // A function-local static is initialised once even when several threads arrive together.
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
        } else {
            AppendUtf8(out, table.toUnicode[b]);
        }
    }
    return out;
}

std::string Utf8ToWindows1251(std::string_view utf8) {
    const CodePage& table = Table();
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // An ill-formed sequence arrives as -1 and leaves as one "?", like a character the code
        // page lacks.
        const int b = table.ByteFor(NextCodePoint(utf8, i));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool FitsWindows1251(std::string_view utf8) {
    const CodePage& table = Table();
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (table.ByteFor(NextCodePoint(utf8, i)) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace zevo
