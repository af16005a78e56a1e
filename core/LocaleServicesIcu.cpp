#include "core/LocaleServices.h"

// The locale services from ICU, on every system but Windows.

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/LocaleServicesInternal.h"
#include "core/Text.h"
#include "core/Windows1251.h"

namespace zevo {

using namespace locale;

namespace {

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

    TimePoint Now() const override { return fixed_.value_or(std::chrono::system_clock::now()); }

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

} // namespace

namespace locale {

std::tm LocalCalendarTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string SystemDefaultLocaleId() {
    return {};
}

} // namespace locale

std::unique_ptr<LocaleServices> CreateLocaleServices(const std::string& localeId,
                                                     std::optional<TimePoint> fixedTime) {
    return std::make_unique<IcuLocaleServices>(localeId, fixedTime);
}

} // namespace zevo
