#pragma once

#include <string>
#include <string_view>

#include "core/Result.h"

namespace zevo {

// The bytes of the system's random source (getrandom; BCryptGenRandom on Windows).
Result<std::string> SystemRandomBytes(std::size_t count);

// A new secret of 128 bits as 32 lower-case hexadecimal digits, fit for a URL and a cookie.
Result<std::string> NewToken();

// Whether `given` is `expected`, in a time that does not depend on where they first differ.
bool TokensEqual(std::string_view given, std::string_view expected);

// Whether `text` has the form of a token (32 lower-case hexadecimal digits).
bool LooksLikeToken(std::string_view text);

} // namespace zevo
