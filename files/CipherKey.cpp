#include "files/CipherKey.h"

#include <cstdlib>

#include "core/Text.h"
#include "core/Windows1251.h"

namespace zevo {
namespace {

// "Эксперт#Пары-01!" in Windows-1251.
constexpr std::string_view DefaultKeyBytes =
    "\xdd\xea\xf1\xef\xe5\xf0\xf2\x23\xcf\xe0\xf0\xfb\x2d\x30\x31\x21";

constexpr std::size_t MaxKeyChars = 16;

} // namespace

CipherKey::CipherKey() : bytes_(DefaultKeyBytes) {}

Result<CipherKey> CipherKey::FromSetting(std::string_view utf8) {
    // The messages describe the value but never repeat it: the key must not end up on a screen or in a log.
    const std::string where = std::string("The cipher key set in ") + CipherKeyVariable;
    if (!FitsWindows1251(utf8)) {
        return Error{where + " holds a character that Windows-1251 lacks (or is not valid UTF-8)."};
    }
    const std::size_t chars = CharCount(utf8);
    if (chars == 0) {
        return Error{where + " is empty; it must have 1 to 16 characters."};
    }
    if (chars > MaxKeyChars) {
        return Error{where + " has " + std::to_string(chars) + " characters; it must have 1 to 16."};
    }
    return CipherKey(Utf8ToWindows1251(utf8));
}

Result<CipherKey> CipherKey::FromEnvironment() {
    const char* value = std::getenv(CipherKeyVariable);
    if (value == nullptr) {
        return CipherKey();
    }
    return FromSetting(value);
}

} // namespace zevo
