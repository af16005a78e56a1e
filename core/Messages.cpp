#include "core/Messages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "core/Text.h"

#if defined(ZEVO_HAVE_GETTEXT)
#include <libintl.h>
#include <locale.h>
#endif

#if defined(ZEVO_HAVE_CATALOGUE_TABLE)
#include "core/MessagesCatalogue.inc"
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

#if defined(ZEVO_HAVE_CATALOGUE_TABLE)
// The catalogue compiled in: msgfmt's binary table (little-endian; magic, revision, the number of
// messages, then the offsets of two tables of (length, offset) pairs: the messages sorted by their
// bytes, and their translations in the same order). A plural message is "singular\0plural" with the
// forms "form0\0form1\0form2".
std::uint32_t CatalogueWord(std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        word |= static_cast<std::uint32_t>(kCatalogue[offset + k]) << (8 * k);
    }
    return word;
}

std::string_view CatalogueString(std::size_t table, std::size_t index) {
    const std::size_t entry = CatalogueWord(table) + 8 * index;
    const std::uint32_t length = CatalogueWord(entry);
    const std::uint32_t offset = CatalogueWord(entry + 4);
    return {reinterpret_cast<const char*>(kCatalogue) + offset, length};
}

// The translation of `message` (all forms, each ended by a zero byte inside the view but the last), or
// nothing when the catalogue lacks it or leaves it untranslated.
std::optional<std::string_view> CatalogueLookUp(const char* message) {
    static_assert(sizeof(kCatalogue) >= 28, "the compiled catalogue is too short");
    // The empty message keys the catalogue's header, which is no translation.
    if (CatalogueWord(0) != 0x950412deU || *message == '\0') {
        return std::nullopt;
    }
    std::size_t low = 0;
    std::size_t high = CatalogueWord(8);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // The singular alone is the key: comparison stops at the zero byte that ends it.
        const int order = std::strcmp(CatalogueString(12, middle).data(), message);
        if (order == 0) {
            const std::string_view translation = CatalogueString(16, middle);
            return translation.empty() ? std::nullopt : std::optional(translation);
        }
        order < 0 ? low = middle + 1 : high = middle;
    }
    return std::nullopt;
}

// Russian has three plural forms: 1, 21, 31 ...; 2-4, 22-24 ...; and the rest (ru.po's Plural-Forms).
std::size_t RussianPluralForm(std::uint64_t n) {
    if (n % 10 == 1 && n % 100 != 11) {
        return 0;
    }
    return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}

std::string_view PluralFormOf(std::string_view forms, std::size_t form) {
    for (; form > 0; --form) {
        const std::size_t end = forms.find('\0');
        if (end == std::string_view::npos) {
            return {};
        }
        forms.remove_prefix(end + 1);
    }
    return forms.substr(0, forms.find('\0'));
}
#endif

// "ru", "ru_RU", "ru_RU.UTF-8", "ru@latin": the language part of a locale name is "ru".
bool NamesRussian(std::string_view name) {
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    return language.size() == 2 && AsciiLower(language[0]) == 'r' && AsciiLower(language[1]) == 'u';
}

} // namespace

MessageLanguage MessageLanguageFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return NamesRussian(value) ? MessageLanguage::Russian : MessageLanguage::English;
        }
    }
    return SystemMessageLanguage();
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
#elif !defined(ZEVO_HAVE_CATALOGUE_TABLE)
    // Without gettext and without the compiled-in catalogue (no msgfmt at build time) they stay English.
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
#elif defined(ZEVO_HAVE_CATALOGUE_TABLE)
    if (g_language.load() == MessageLanguage::Russian) {
        if (const std::optional<std::string_view> translation = CatalogueLookUp(message)) {
            return std::string(PluralFormOf(*translation, 0));
        }
    }
#endif
    return message;
}

std::string TranslatePlural(const char* singular, const char* plural, std::uint64_t count) {
#if defined(ZEVO_HAVE_GETTEXT)
    if (g_language.load() == MessageLanguage::Russian) {
        return LookUp([=] { return std::string(dngettext(kDomain, singular, plural, count)); });
    }
#elif defined(ZEVO_HAVE_CATALOGUE_TABLE)
    if (g_language.load() == MessageLanguage::Russian) {
        if (const std::optional<std::string_view> forms = CatalogueLookUp(singular)) {
            const std::string_view form = PluralFormOf(*forms, RussianPluralForm(count));
            if (!form.empty()) {
                return std::string(form);
            }
        }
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
