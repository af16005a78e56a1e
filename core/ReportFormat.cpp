#include "core/ReportFormat.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Text.h"

namespace zevo {
namespace {

constexpr long double kPowersOfTen[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};

// Writes the magnitude's digits `whole` and the `decimals` last of them after the separator.
void AppendScaled(std::string& out, bool negative, uint64_t scaled, int decimals,
                  std::string_view separator) {
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, scaled);
    std::string_view text(digits, static_cast<std::size_t>(end - digits));
    if (negative && scaled != 0) {
        out += '-';
    }
    const std::size_t d = static_cast<std::size_t>(decimals);
    if (text.size() <= d) {
        out += '0';
        out += separator;
        out.append(d - text.size(), '0');
        out += text;
        return;
    }
    out += text.substr(0, text.size() - d);
    if (d > 0) {
        out += separator;
        out += text.substr(text.size() - d);
    }
}

// The exact rule: 18 significant digits first (correctly rounded by the C library), then halves away
// from zero at the wanted decimal.
void AppendFixedExact(std::string& out, long double value, int decimals, std::string_view separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", value);
    std::string_view text(buffer);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // text is "d.ddddddddddddddddde+XX": 18 digits and a decimal exponent.
    std::string digits;
    digits += text[0];
    digits += text.substr(2, 17);
    const int exponent = std::atoi(text.data() + 20);
    // Digits in front of the decimal point, and how many digits the printed value keeps.
    const int intDigits = exponent + 1;
    const int keep = intDigits + decimals;
    std::string kept; // the printed magnitude's digits, without the separator
    if (keep < 0) {
        kept = "0";
    } else {
        if (keep < static_cast<int>(digits.size())) {
            kept = digits.substr(0, static_cast<std::size_t>(keep));
            if (digits[static_cast<std::size_t>(keep)] >= '5') {
                // Round the magnitude up, carrying through the nines.
                int i = static_cast<int>(kept.size()) - 1;
                while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
                    kept[static_cast<std::size_t>(i)] = '0';
                    --i;
                }
                if (i >= 0) {
                    ++kept[static_cast<std::size_t>(i)];
                } else {
                    kept.insert(kept.begin(), '1');
                }
            }
        } else {
            kept = digits;
            kept.append(static_cast<std::size_t>(keep) - digits.size(), '0');
        }
        if (kept.empty()) {
            kept = "0";
        }
    }
    const std::size_t first = kept.find_first_not_of('0');
    const bool zero = first == std::string::npos;
    if (negative && !zero) {
        out += '-';
    }
    const std::size_t d = static_cast<std::size_t>(decimals);
    if (kept.size() <= d) {
        kept.insert(0, d + 1 - kept.size(), '0');
    }
    std::string_view whole(kept.data(), kept.size() - d);
    // Drop leading zeros of the whole part but keep one.
    while (whole.size() > 1 && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    out += whole;
    if (d > 0) {
        out += separator;
        out.append(kept, kept.size() - d, d);
    }
}

} // namespace

void AppendFixed(std::string& out, long double value, int decimals, std::string_view decimalSeparator) {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    const bool negative = std::signbit(value);
    const long double magnitude = std::fabs(value);
    if (decimals >= 0 && decimals <= 4) {
        const long double x = magnitude * kPowersOfTen[decimals];
        if (x < 1e17L) {
            const long double whole = std::floor(x);
            const long double fraction = x - whole;
            // Taking the value to 18 digits moves it by at most 5e-18 of itself; unless the fraction lies
            // that close to one half, rounding x directly gives the same digits.
            const long double margin = 1e-16L * (x + 1.0L);
            if (std::fabs(fraction - 0.5L) > margin) {
                const uint64_t scaled = static_cast<uint64_t>(whole) + (fraction > 0.5L ? 1u : 0u);
                AppendScaled(out, negative, scaled, decimals, decimalSeparator);
                return;
            }
        }
    }
    AppendFixedExact(out, value, decimals, decimalSeparator);
}

void ReportFormatter::Append(std::string& out, std::string_view format,
                             std::initializer_list<FormatArg> args) const {
    auto arg = args.begin();
    std::size_t i = 0;
    std::string field;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + (format[i++] - '0');
        }
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                precision = precision * 10 + (format[i++] - '0');
            }
        }
        assert(i < format.size() && "format string ends inside a conversion");
        assert(arg != args.end() && "fewer values than conversions");
        if (i >= format.size() || arg == args.end()) {
            return;
        }
        const char conversion = format[i++];
        const FormatArg& value = *arg++;
        switch (conversion) {
        case 'd': {
            assert(value.kind() == FormatArg::Kind::Integer);
            char digits[16];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value.integer());
            AppendRightAligned(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
            break;
        }
        case 's':
            assert(value.kind() == FormatArg::Kind::Text);
            AppendRightAligned(out, value.text(), width);
            break;
        case 'f': {
            const long double real = value.kind() == FormatArg::Kind::Integer
                                         ? static_cast<long double>(value.integer())
                                         : value.real();
            assert(value.kind() == FormatArg::Kind::Real);
            field.clear();
            AppendFixed(field, real, precision < 0 ? 6 : precision, separator_);
            AppendRightAligned(out, field, width);
            break;
        }
        default:
            assert(false && "unknown conversion in a report format string");
            break;
        }
    }
    assert(arg == args.end() && "more values than conversions");
}

std::string ReportFormatter::operator()(std::string_view format,
                                        std::initializer_list<FormatArg> args) const {
    std::string out;
    Append(out, format, args);
    return out;
}

} // namespace zevo
