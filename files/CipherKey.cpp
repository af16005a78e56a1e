#include "files/CipherKey.h"

#include <cstdlib>

#include "core/Messages.h"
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
    const std::string where = Tr("The cipher key set in {0}", CipherKeyVariable);
    if (!FitsWindows1251(utf8)) {
        return Error{Tr("{0} holds a character that Windows-1251 lacks (or is not valid UTF-8).", where)};
    }
    const std::size_t chars = CharCount(utf8);
    if (chars == 0) {
        return Error{Tr("{0} is empty; it must have 1 to 16 characters.", where)};
    }
    if (chars > MaxKeyChars) {
        return Error{Tr("{0} has {1} characters; it must have 1 to 16.", where, chars)};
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
