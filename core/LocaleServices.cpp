#include "core/LocaleServices.h"

#include <cstdlib>
#include <ctime>

#include "core/LocaleServicesInternal.h"
#include "core/Windows1251.h"

// What every system's locale services share; LocaleServicesIcu.cpp and LocaleServicesWindows.cpp
// hold the rest.
namespace zevo {
namespace locale {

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

std::string IsoDateTime(TimePoint when) {
    const std::tm local = LocalCalendarTime(std::chrono::system_clock::to_time_t(when));
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

} // namespace locale

std::string LocaleIdFromEnvironment() {
    std::string name;
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name.empty()) {
        name = locale::SystemDefaultLocaleId();
    }
    // "ru_RU.UTF-8@euro" names the locale ru_RU; the code set and modifier are not part of it.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        name.clear();
    }
    return name;
}

} // namespace zevo
