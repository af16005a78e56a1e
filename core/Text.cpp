/*
 * Walks UTF-8 texts by character, and converts, compares and cleans them. One decoder serves
 * cutting, quoting and validating; each call moves the caller's index by at least one byte, so
 * their loops end on ill-formed input too. Counting looks at the bytes directly instead, and the
 * Windows conversions leave decoding to the system.
 */
#include "core/Text.h"

#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zevo {

std::size_t CharCount(std::string_view text) {
    // Every character of a UTF-8 text has exactly one byte that is not a continuation byte (10xxxxxx).
    // Runs of ASCII, the usual case, are passed over eight bytes at a time.
    std::size_t continuation = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            // The mask holds the top bit of each byte, so a zero result means eight ASCII bytes,
            // whatever the byte order, and none of them is a continuation byte.
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        continuation += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 ? 1 : 0;
        ++i;
    }
    return text.size() - continuation;
}

std::string_view FirstChars(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < count && i < text.size(); ++k) {
        NextCodePoint(text, i);
    }
    return text.substr(0, i);
}

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < text.size()) {
        // Tested only while text remains, so a text of exactly maxChars characters is kept whole
        // without dots.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const std::size_t start = i;
        const int32_t c = NextCodePoint(text, i);
        // The -1 of an ill-formed sequence is below 0x20 too, so it comes out as a single '?'.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out += '?';
        } else {
            out.append(text.substr(start, i - start));
        }
        ++chars;
    }
    return out;
}

int32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int more = 0;
    int32_t c = 0;
    // The second byte's range excludes overlong forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return -1;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= text.size()) {
            return -1;
        }
        const auto next = static_cast<unsigned char>(text[i]);
        // The offending byte is left unread because it may start the next character: E2 82 41
        // gives -1 for two bytes and then "A".
        if (next < low || next > high) {
            return -1;
        }
        // Each following byte adds six bits: D0 96 starts with 0x10 and becomes 0x10 * 64 + 0x16 =
        // 0x416.
        c = (c << 6) | (next & 0x3F);
        ++i;
        // Only the second byte has a narrowed range; later ones may be any continuation byte.
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0416 gives 0xC0 | 0x10 = D0 and 0x80 | 0x16 = 96, the reverse of NextCodePoint.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
    // Without this test the unsigned subtraction below would wrap and substr would throw.
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t k = 0; k < suffix.size(); ++k) {
        if (AsciiLower(tail[k]) != AsciiLower(suffix[k])) {
            return false;
        }
    }
    return true;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (NextCodePoint(text, i) < 0) {
            return false;
        }
    }
    return true;
}

#ifdef _WIN32
std::wstring WideFromUtf8(std::string_view utf8) {
    // The system call treats a length of 0 as an error, so an empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // Without a buffer the call only returns the number of units needed; the explicit length keeps
    // a terminator out of the count.
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}
#endif

} // namespace zevo
