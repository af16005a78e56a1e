#include "core/Text.h"

#include <cstdint>
#include <cstring>
#include <unicode/utf8.h>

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
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    for (std::size_t k = 0; k < count && i < length; ++k) {
        U8_FWD_1(s, i, length);
    }
    return text.substr(0, static_cast<std::size_t>(i));
}

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
    std::string out;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    std::size_t chars = 0;
    while (i < length) {
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out += '?';
        } else {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
        ++chars;
    }
    return out;
}

} // namespace zevo
