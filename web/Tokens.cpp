#include "web/Tokens.h"

namespace zevo {

namespace {
constexpr std::size_t TokenBytes = 16;
}

Result<std::string> NewToken() {
    Result<std::string> bytes = SystemRandomBytes(TokenBytes);
    if (!bytes) {
        return bytes.error();
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string token;
    for (const char c : bytes.value()) {
        const auto byte = static_cast<unsigned char>(c);
        token += Digits[byte >> 4];
        token += Digits[byte & 15];
    }
    return token;
}

bool TokensEqual(std::string_view given, std::string_view expected) {
    // Every byte of the expected token is compared, whatever the given one holds; only the lengths,
    // which are no secret, end it early.
    if (given.size() != expected.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        difference |= static_cast<unsigned char>(given[k] ^ expected[k]);
    }
    return difference == 0;
}

bool LooksLikeToken(std::string_view text) {
    if (text.size() != 2 * TokenBytes) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace zevo
