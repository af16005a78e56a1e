#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace zevo {

// The programs' own messages: written in English in the code, given in Russian under a Russian locale
// from the catalogue of the text domain "zevo-pair" (po/ru.po), which both programs share.

enum class MessageLanguage { English, Russian };

// The language the environment asks for: Russian when the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty names a Russian locale ("ru", "ru_RU", "ru_RU.UTF-8", "ru_UA@..."), English
// otherwise; where none is set, the system's language (SystemMessageLanguage).
MessageLanguage MessageLanguageFromEnvironment();

// The language of the user's system where the environment names no locale: on Windows the user's
// display language (GetUserDefaultUILanguage, else the user's locale); English elsewhere.
MessageLanguage SystemMessageLanguage();

// Chooses the language of the messages and finds the catalogue for a program in `programFolder`: the
// folder "locale" beside the program (the build), or the installed share/locale; a build without
// gettext (Windows) has the catalogue compiled in and needs no folder. Both programs call it
// first thing in main, before any thread starts; tests call it again to switch the language. For
// Russian it sets LANGUAGE, which only gettext reads, and it changes no locale setting of the process,
// so the report's numbers, dates and sorting stay as they were.
void InitMessages(const std::filesystem::path& programFolder);
void InitMessages(const std::filesystem::path& programFolder, MessageLanguage language);

// The language InitMessages chose (English until it is called, and where the catalogue is not found).
MessageLanguage CurrentMessageLanguage();

// Replaces "{0}", "{1}", ... in `pattern` by the arguments, so that a translation can put them in any
// order; "{{" and "}}" stand for a brace. A reference to a missing argument stays as it is.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// The message's translation into the current language (the message itself in English).
std::string Translate(const char* message);
// The singular or plural translation for `count`, by the language's plural rule.
std::string TranslatePlural(const char* singular, const char* plural, std::uint64_t count);

// The system's text for an error code (errno on POSIX), in the messages' language where the system has
// it (the C library's own catalogue for Russian), else as the system gives it.
std::string SystemErrorText(const std::error_code& error);
std::string SystemErrorText(int error);

namespace detail {
inline std::string_view MessageArgument(std::string_view text) {
    return text;
}
inline std::string_view MessageArgument(const std::string& text) {
    return text;
}
inline std::string_view MessageArgument(const char* text) {
    return text;
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string MessageArgument(T value) {
    return std::to_string(value);
}
} // namespace detail

// Marks a message for the catalogue where a table keeps it; the place that shows it translates it with Tr.
constexpr const char* TrMark(const char* message) {
    return message;
}

// Tr("...") marks a message for the catalogue (xgettext extracts its first argument) and gives its
// translation; with arguments, they fill its "{0}", "{1}", ... Texts and integers are arguments.
inline std::string Tr(const char* message) {
    return Translate(message);
}
// A message kept elsewhere (marked there with TrMark).
inline std::string Tr(std::string_view message) {
    return Translate(std::string(message).c_str());
}
template <typename... Arguments> std::string Tr(const char* message, const Arguments&... arguments) {
    return FormatMessage(Translate(message), {std::string_view(detail::MessageArgument(arguments))...});
}

// TrN("one file", "{0} files", count, ...): the form for `count` by the language's plural rule (Russian
// has three); the arguments fill the chosen form.
template <typename... Arguments>
std::string TrN(const char* singular, const char* plural, std::uint64_t count,
                const Arguments&... arguments) {
    return FormatMessage(TranslatePlural(singular, plural, count),
                         {std::string_view(detail::MessageArgument(arguments))...});
}

} // namespace zevo
