#include "core/Messages.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace zevo {

// Where the environment names no locale: the language of the user's Windows, else (where that cannot be
// told) the user's locale.
MessageLanguage SystemMessageLanguage() {
    if (const LANGID language = GetUserDefaultUILanguage(); language != 0) {
        return PRIMARYLANGID(language) == LANG_RUSSIAN ? MessageLanguage::Russian : MessageLanguage::English;
    }
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 2 && (name[0] == L'r' || name[0] == L'R') &&
        (name[1] == L'u' || name[1] == L'U') && (name[2] == L'-' || name[2] == L'_')) {
        return MessageLanguage::Russian;
    }
    return MessageLanguage::English;
}

} // namespace zevo
