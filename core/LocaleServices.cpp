#include "core/LocaleServices.h"

#include <cstdlib>
#include <ctime>

#include "core/Text.h"
#include "core/Windows1251.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#endif

namespace zevo {
namespace {

using TimePoint = std::chrono::system_clock::time_point;

// The report is Windows-1251 text, so a plain space stands in for the narrow and the ordinary no-break
// space that some locales put before "AM" or between the date's parts.
std::string PlainSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("\u202F") || rest.starts_with("\u00A0")) {
            out += ' ';
            at += rest.starts_with("\u202F") ? std::string_view("\u202F").size()
                                             : std::string_view("\u00A0").size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// A separator that Windows-1251 cannot hold (the Arabic and Persian ones) would be saved as "?": such a
// locale gets the point, as its Latin-digit form uses.
std::string UsableSeparator(const std::string& separator) {
    return !separator.empty() && FitsWindows1251(separator) ? separator : ".";
}

// The last resort for the header when no locale format can be written in Windows-1251.
std::string IsoDateTime(TimePoint when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

#ifndef _WIN32

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// An id that ICU cannot parse gives a bogus locale, on which some ICU services crash: the root locale
// stands in for it.
icu::Locale ParseLocale(const std::string& localeId) {
    if (localeId.empty()) {
        return icu::Locale::getRoot();
    }
    icu::Locale locale(localeId.c_str());
    return locale.isBogus() ? icu::Locale::getRoot() : locale;
}

// The header's short date and time with seconds in one locale; either part may be missing when ICU could
// not build it.
struct DateTimeFormat {
    std::unique_ptr<icu::DateFormat> date;
    std::unique_ptr<icu::DateFormat> time;

    explicit DateTimeFormat(const icu::Locale& locale)
        : date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)),
          time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)) {}

    // Empty when a part is missing.
    std::string Format(UDate when) const {
        if (!date || !time) {
            return {};
        }
        icu::UnicodeString text;
        date->format(when, text);
        text += u' ';
        time->format(when, text);
        return PlainSpaces(ToUtf8(text));
    }
};

UDate ToUDate(TimePoint when) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

class IcuLocaleServices final : public LocaleServices {
public:
    IcuLocaleServices(const std::string& localeId, std::optional<TimePoint> fixed)
        : locale_(ParseLocale(localeId)), fixed_(fixed), primary_(locale_) {
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(locale_, status);
        separator_ = UsableSeparator(
            U_SUCCESS(status)
                ? ToUtf8(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol))
                : std::string());

        // Locales whose date has digits or words that Windows-1251 lacks (Arabic, Persian, Burmese) first
        // try their own format with Latin digits, then the root locale's.
        if (!FitsWindows1251(primary_.Format(ToUDate(fixed_.value_or(std::chrono::system_clock::now()))))) {
            icu::Locale latin = locale_;
            status = U_ZERO_ERROR;
            latin.setKeywordValue("numbers", "latn", status);
            if (U_SUCCESS(status)) {
                latinDigits_ = std::make_unique<DateTimeFormat>(latin);
            }
            root_ = std::make_unique<DateTimeFormat>(icu::Locale::getRoot());
        }

        collator_ = MakeCollator(locale_);
        if (!collator_) {
            collator_ = MakeCollator(icu::Locale::getRoot());
        }
    }

    const std::string& DecimalSeparator() const override { return separator_; }

    std::string CurrentDateTime() const override {
        const TimePoint now = fixed_.value_or(std::chrono::system_clock::now());
        const UDate when = ToUDate(now);
        for (const DateTimeFormat* format :
             {&primary_, static_cast<const DateTimeFormat*>(latinDigits_.get()),
              static_cast<const DateTimeFormat*>(root_.get())}) {
            if (format != nullptr) {
                std::string text = format->Format(when);
                if (!text.empty() && FitsWindows1251(text)) {
                    return text;
                }
            }
        }
        return IsoDateTime(now);
    }

    int Compare(std::string_view a, std::string_view b) const override {
        if (collator_) {
            UErrorCode status = U_ZERO_ERROR;
            const UCollationResult result =
                collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
            if (U_SUCCESS(status)) {
                return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
            }
        }
        const int order = a.compare(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

private:
    // Secondary strength ignores case but keeps accents; punctuation and spaces take part, so a space
    // sorts before any digit. Null when ICU cannot build it.
    static std::unique_ptr<icu::Collator> MakeCollator(const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !collator) {
            return nullptr;
        }
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
        return U_SUCCESS(status) ? std::move(collator) : nullptr;
    }

    icu::Locale locale_;
    std::optional<TimePoint> fixed_;
    std::string separator_;
    DateTimeFormat primary_;
    std::unique_ptr<DateTimeFormat> latinDigits_;
    std::unique_ptr<DateTimeFormat> root_;
    std::unique_ptr<icu::Collator> collator_;
};

#else

// "ru_RU" names the Windows locale "ru-RU"; an id Windows does not know gives the invariant locale,
// which like ICU's root has a point as separator.
std::wstring WindowsLocaleName(const std::string& localeId) {
    std::wstring name = WideFromUtf8(localeId);
    for (wchar_t& c : name) {
        if (c == L'_') {
            c = L'-';
        }
    }
    if (name.empty() || ::IsValidLocaleName(name.c_str()) == FALSE) {
        return LOCALE_NAME_INVARIANT;
    }
    return name;
}

// The moment in the system's local time zone, as the date and time functions take it.
bool LocalSystemTime(TimePoint when, SYSTEMTIME& local) {
    // FILETIME counts 100 ns steps since 1601-01-01.
    constexpr long long EpochDifference = 116444736000000000LL;
    const long long ticks =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count() * 10 +
        EpochDifference;
    FILETIME utcFile{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    return ::FileTimeToSystemTime(&utcFile, &utc) != FALSE &&
           ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) != FALSE;
}

class WindowsLocaleServices final : public LocaleServices {
public:
    WindowsLocaleServices(const std::string& localeId, std::optional<TimePoint> fixed)
        : name_(WindowsLocaleName(localeId)), fixed_(fixed) {
        wchar_t separator[8] = {};
        const int length = ::GetLocaleInfoEx(name_.c_str(), LOCALE_SDECIMAL, separator, 8);
        separator_ = UsableSeparator(length > 1 ? Utf8FromWide(std::wstring_view(separator, length - 1)) : "");
    }

    const std::string& DecimalSeparator() const override { return separator_; }

    std::string CurrentDateTime() const override {
        const TimePoint now = fixed_.value_or(std::chrono::system_clock::now());
        SYSTEMTIME local{};
        if (!LocalSystemTime(now, local)) {
            return IsoDateTime(now);
        }
        // A locale whose date or time Windows-1251 cannot hold falls back to the invariant one.
        for (const wchar_t* name : {name_.c_str(), LOCALE_NAME_INVARIANT}) {
            const std::string text = Format(name, local);
            if (!text.empty() && FitsWindows1251(text)) {
                return text;
            }
        }
        return IsoDateTime(now);
    }

    int Compare(std::string_view a, std::string_view b) const override {
        const std::wstring wa = WideFromUtf8(a);
        const std::wstring wb = WideFromUtf8(b);
        // String sort keeps punctuation and spaces in play, as symbols before any digit or letter.
        const int result = ::CompareStringEx(name_.c_str(), NORM_IGNORECASE | SORT_STRINGSORT, wa.data(),
                                             static_cast<int>(wa.size()), wb.data(),
                                             static_cast<int>(wb.size()), nullptr, nullptr, 0);
        if (result == 0) {
            const int order = a.compare(b);
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
        return result == CSTR_LESS_THAN ? -1 : (result == CSTR_GREATER_THAN ? 1 : 0);
    }

private:
    static std::string Format(const wchar_t* name, const SYSTEMTIME& local) {
        wchar_t date[128] = {};
        wchar_t time[128] = {};
        const int dateLength = ::GetDateFormatEx(name, DATE_SHORTDATE, &local, nullptr, date, 128, nullptr);
        const int timeLength = ::GetTimeFormatEx(name, 0, &local, nullptr, time, 128);
        if (dateLength <= 1 || timeLength <= 1) {
            return {};
        }
        return PlainSpaces(Utf8FromWide(std::wstring_view(date, dateLength - 1)) + " " +
                           Utf8FromWide(std::wstring_view(time, timeLength - 1)));
    }

    std::wstring name_;
    std::optional<TimePoint> fixed_;
    std::string separator_;
};

#endif

} // namespace

std::string LocaleIdFromEnvironment() {
    std::string name;
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
#ifdef _WIN32
    // A Windows user's regional settings are the user default locale; LANG only speaks when set, as in
    // a POSIX-like shell.
    if (name.empty()) {
        wchar_t user[LOCALE_NAME_MAX_LENGTH] = {};
        const int length = ::GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH);
        if (length > 1) {
            name = Utf8FromWide(std::wstring_view(user, length - 1));
            for (char& c : name) {
                if (c == '-') {
                    c = '_';
                }
            }
        }
    }
#endif
    // "ru_RU.UTF-8@euro" names the locale ru_RU; the code set and modifier are not part of it.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        name.clear();
    }
    return name;
}

std::unique_ptr<LocaleServices> CreateLocaleServices(const std::string& localeId,
                                                     std::optional<TimePoint> fixedTime) {
#ifdef _WIN32
    return std::make_unique<WindowsLocaleServices>(localeId, fixedTime);
#else
    return std::make_unique<IcuLocaleServices>(localeId, fixedTime);
#endif
}

} // namespace zevo
