#pragma once

#include <string>
#include <string_view>

#include "core/Result.h"

namespace zevo {

// The environment variable whose value, when set, replaces the built-in cipher key.
inline constexpr const char* CipherKeyVariable = "ZEVO_PAIR_KEY";

// The cipher key as the cipher takes it: 1 to 16 Windows-1251 bytes. Never printed or logged.
class CipherKey {
public:
    // The built-in key.
    CipherKey();

    // A key from the setting's UTF-8 text: 1 to 16 characters, all of them in Windows-1251.
    static Result<CipherKey> FromSetting(std::string_view utf8);

    // The built-in key, or the one the environment variable sets.
    static Result<CipherKey> FromEnvironment();

    std::string_view bytes() const { return bytes_; }

private:
    explicit CipherKey(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

} // namespace zevo
