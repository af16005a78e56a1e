#include "core/LocaleServices.h"

// The locale services from the system's own national language support, on Windows.

#include "core/LocaleServicesInternal.h"
#include "core/Text.h"
#include "core/Windows1251.h"

// After the project's headers: <windows.h> defines FormatMessage and others as macros.
#include <windows.h>

namespace zevo {

using namespace locale;

namespace {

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
        separator_ =
            UsableSeparator(length > 1 ? Utf8FromWide(std::wstring_view(separator, length - 1)) : "");
    }

    const std::string& DecimalSeparator() const override { return separator_; }

    TimePoint Now() const override { return fixed_.value_or(std::chrono::system_clock::now()); }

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

} // namespace

namespace locale {

std::tm LocalCalendarTime(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

// A Windows user's regional settings are the user default locale; LANG only speaks when set, as in a
// POSIX-like shell.
std::string SystemDefaultLocaleId() {
    std::string name;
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
    return name;
}

} // namespace locale

std::unique_ptr<LocaleServices> CreateLocaleServices(const std::string& localeId,
                                                     std::optional<TimePoint> fixedTime) {
    return std::make_unique<WindowsLocaleServices>(localeId, fixedTime);
}

} // namespace zevo
