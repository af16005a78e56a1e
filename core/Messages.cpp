#include "core/Messages.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#if defined(ZEVO_HAVE_GETTEXT)
#include <libintl.h>
#include <locale.h>
#endif

namespace zevo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDomain = "zevo-pair";

// Set once by InitMessages before any thread starts; read by every message afterwards.
std::atomic<MessageLanguage> g_language{MessageLanguage::English};

#if defined(ZEVO_HAVE_GETTEXT)
// gettext takes the language from the locale of LC_MESSAGES, and a fresh system has no Russian locale
// generated, so setlocale cannot name one. Under any locale but "C" it takes the language from
// LANGUAGE first; C.UTF-8 exists everywhere. The lookups therefore run under a thread locale whose
// LC_MESSAGES is C.UTF-8, with LANGUAGE naming Russian, and the process's own locale, which ICU and
// Qt read, is never changed.
locale_t MessagesLocale() {
    static const locale_t locale = [] {
        // LC_CTYPE too, so that the C library's own messages come as UTF-8.
        constexpr int categories = LC_MESSAGES_MASK | LC_CTYPE_MASK;
        locale_t made = newlocale(categories, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr) ? made : newlocale(categories, "C.utf8", nullptr);
    }();
    return locale;
}

// Runs one lookup under the messages locale and gives the text it returned.
template <typename Lookup> std::string LookUp(Lookup lookup) {
    const locale_t messages = MessagesLocale();
    if (messages == static_cast<locale_t>(nullptr)) {
        return lookup();
    }
    const locale_t previous = uselocale(messages);
    std::string text = lookup();
    uselocale(previous);
    return text;
}

// The catalogue folder: "locale" beside the program in the build, the installed share/locale otherwise
// (from bin or from the helpers' folder below libexec); none when none holds the Russian catalogue.
std::optional<fs::path> CatalogueFolder(const fs::path& programFolder) {
    const fs::path catalogue = fs::path("ru") / "LC_MESSAGES" / (std::string(kDomain) + ".mo");
    const fs::path candidates[] = {programFolder / "locale", programFolder / ZEVO_LOCALE_FROM_PROGRAM,
                                   programFolder / ZEVO_LOCALE_FROM_HELPER};
    std::error_code error;
    for (const fs::path& folder : candidates) {
        if (fs::is_regular_file(folder / catalogue, error)) {
            return folder.lexically_normal();
        }
    }
    return std::nullopt;
}
#endif

// "ru", "ru_RU", "ru_RU.UTF-8", "ru@latin": the language part of a locale name is "ru".
bool NamesRussian(std::string_view name) {
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    return language.size() == 2 && std::tolower(static_cast<unsigned char>(language[0])) == 'r' &&
           std::tolower(static_cast<unsigned char>(language[1])) == 'u';
}

} // namespace

MessageLanguage MessageLanguageFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return NamesRussian(value) ? MessageLanguage::Russian : MessageLanguage::English;
        }
    }
    return MessageLanguage::English;
}

void InitMessages(const fs::path& programFolder) {
    InitMessages(programFolder, MessageLanguageFromEnvironment());
}

void InitMessages([[maybe_unused]] const fs::path& programFolder, MessageLanguage language) {
#if defined(ZEVO_HAVE_GETTEXT)
    // Without the catalogue (or the C.UTF-8 locale) the messages stay English, and so do the system's.
    const std::optional<fs::path> catalogue =
        language == MessageLanguage::Russian ? CatalogueFolder(programFolder) : std::nullopt;
    if (catalogue && MessagesLocale() != static_cast<locale_t>(nullptr)) {
        bindtextdomain(kDomain, catalogue->string().c_str());
        bind_textdomain_codeset(kDomain, "UTF-8");
        // English needs no lookup (the messages are English), so only Russian sets LANGUAGE.
        setenv("LANGUAGE", "ru", 1);
        // Setting the default domain to itself tells gettext that the catalogues changed, so that no
        // translation looked up before is reused.
        textdomain(textdomain(nullptr));
    } else {
        language = MessageLanguage::English;
    }
#else
    // Without gettext (a build for Windows without libintl) the messages stay English.
    language = MessageLanguage::English;
#endif
    g_language.store(language);
}

MessageLanguage CurrentMessageLanguage() {
    return g_language.load();
}

std::string Translate(const char* message) {
#if defined(ZEVO_HAVE_GETTEXT)
    if (g_language.load() == MessageLanguage::Russian) {
        return LookUp([message] { return std::string(dgettext(kDomain, message)); });
    }
#endif
    return message;
}

std::string TranslatePlural(const char* singular, const char* plural, std::uint64_t count) {
#if defined(ZEVO_HAVE_GETTEXT)
    if (g_language.load() == MessageLanguage::Russian) {
        return LookUp([=] { return std::string(dngettext(kDomain, singular, plural, count)); });
    }
#endif
    return count == 1 ? singular : plural;
}

std::string SystemErrorText(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
#ifndef _WIN32
        return SystemErrorText(error.value());
#endif
    }
    return error.message();
}

std::string SystemErrorText(int error) {
#if defined(ZEVO_HAVE_GETTEXT)
    if (g_language.load() == MessageLanguage::Russian && MessagesLocale() != static_cast<locale_t>(nullptr)) {
        return strerror_l(error, MessagesLocale());
    }
#endif
    return std::generic_category().message(error);
}

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    text.reserve(pattern.size() + 32);
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const char c = pattern[k];
        if ((c == '{' || c == '}') && k + 1 < pattern.size() && pattern[k + 1] == c) {
            text += c;
            ++k;
            continue;
        }
        if (c == '{') {
            std::size_t end = k + 1;
            std::size_t index = 0;
            while (end < pattern.size() && end - k <= 3 && pattern[end] >= '0' && pattern[end] <= '9') {
                index = index * 10 + static_cast<std::size_t>(pattern[end] - '0');
                ++end;
            }
            if (end > k + 1 && end < pattern.size() && pattern[end] == '}' && index < arguments.size()) {
                text += arguments.begin()[index];
                k = end;
                continue;
            }
        }
        text += c;
    }
    return text;
}

} // namespace zevo
