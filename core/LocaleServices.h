#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zevo {

// What the report and the sorting take from the user's regional settings.
class LocaleServices {
public:
    virtual ~LocaleServices() = default;

    // The decimal separator of real numbers in the report (a comma under Russian settings).
    virtual const std::string& DecimalSeparator() const = 0;

    // The report header's date and time: the short date, a space, the time with seconds.
    virtual std::string CurrentDateTime() const = 0;

    // The moment that CurrentDateTime shows (the fixed one, for tests).
    virtual std::chrono::system_clock::time_point Now() const = 0;

    // Case-insensitive comparison by the locale's collation, in which a space sorts before any digit:
    // negative, zero or positive.
    virtual int Compare(std::string_view a, std::string_view b) const = 0;

    bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
};

// The locale the environment names: LC_ALL, then LANG ("ru_RU.UTF-8" gives "ru_RU"); empty when neither
// names one, or when they say "C" or "POSIX". On Windows, when neither is set, the user's default locale
// of the regional settings ("ru-RU" gives "ru_RU").
std::string LocaleIdFromEnvironment();

// The locale services of a locale id such as "ru_RU" or "en_US" (empty: the root locale, which has a
// point as separator; so has an id that cannot be parsed). They come from ICU, and on Windows from the
// system. A separator, date or time that Windows-1251 cannot hold is replaced by the point and a date
// in Latin digits, so every output shows the same. With `fixedTime` the header always shows that moment,
// for tests.
std::unique_ptr<LocaleServices>
CreateLocaleServices(const std::string& localeId,
                     std::optional<std::chrono::system_clock::time_point> fixedTime = std::nullopt);

} // namespace zevo
