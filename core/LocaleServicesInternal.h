#pragma once

// What the portable and the per-system parts of the locale services share. Not for use outside
// core/LocaleServices*.cpp.

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace zevo::locale {

using TimePoint = std::chrono::system_clock::time_point;

// The report is Windows-1251 text, so a plain space stands in for the narrow and the ordinary no-break
// space that some locales put before "AM" or between the date's parts.
std::string PlainSpaces(std::string_view text);

// A separator that Windows-1251 cannot hold (the Arabic and Persian ones) would be saved as "?": such a
// locale gets the point, as its Latin-digit form uses.
std::string UsableSeparator(const std::string& separator);

// The last resort for the header when no locale format can be written in Windows-1251.
std::string IsoDateTime(TimePoint when);

// Per system: the calendar time of the local time zone.
std::tm LocalCalendarTime(std::time_t seconds);

// Per system: the locale of the user's regional settings when the environment names none (empty
// where the environment is the only source).
std::string SystemDefaultLocaleId();

} // namespace zevo::locale
