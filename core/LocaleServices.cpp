#include "core/LocaleServices.h"

#include <cstdlib>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace zevo {
namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

class IcuLocaleServices final : public LocaleServices {
public:
    IcuLocaleServices(const std::string& localeId, std::optional<std::chrono::system_clock::time_point> fixed)
        : locale_(localeId.empty() ? icu::Locale::getRoot() : icu::Locale(localeId.c_str())), fixed_(fixed) {
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(locale_, status);
        separator_ = U_SUCCESS(status)
                         ? ToUtf8(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol))
                         : ".";
        date_.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale_));
        time_.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale_));
        status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(locale_, status));
        if (U_FAILURE(status)) {
            collator_.reset();
        } else {
            // Secondary strength ignores case but keeps accents; punctuation and spaces take part, so a
            // space sorts before any digit.
            collator_->setStrength(icu::Collator::SECONDARY);
            collator_->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
        }
    }

    const std::string& DecimalSeparator() const override { return separator_; }

    std::string CurrentDateTime() const override {
        const auto now = fixed_.value_or(std::chrono::system_clock::now());
        const UDate when = static_cast<UDate>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        icu::UnicodeString text;
        if (date_) {
            date_->format(when, text);
        }
        text += u' ';
        if (time_) {
            time_->format(when, text);
        }
        // Some locales put a narrow or ordinary no-break space before "AM"; the report is Windows-1251
        // text, so a plain space stands in.
        text.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(u' '));
        text.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x00A0)), icu::UnicodeString(u' '));
        return ToUtf8(text);
    }

    int Compare(std::string_view a, std::string_view b) const override {
        if (!collator_) {
            return a.compare(b);
        }
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
        return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    }

private:
    icu::Locale locale_;
    std::optional<std::chrono::system_clock::time_point> fixed_;
    std::string separator_;
    std::unique_ptr<icu::DateFormat> date_;
    std::unique_ptr<icu::DateFormat> time_;
    std::unique_ptr<icu::Collator> collator_;
};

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
    // "ru_RU.UTF-8@euro" names the locale ru_RU; the code set and modifier are not part of it.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        name.clear();
    }
    return name;
}

std::unique_ptr<LocaleServices>
CreateLocaleServices(const std::string& localeId,
                     std::optional<std::chrono::system_clock::time_point> fixedTime) {
    return std::make_unique<IcuLocaleServices>(localeId, fixedTime);
}

} // namespace zevo
