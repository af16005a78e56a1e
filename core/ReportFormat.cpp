#include "core/ReportFormat.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Text.h"

namespace zevo {
namespace {

constexpr long double kPowersOfTen[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};

} // namespace

// The exact rule: 18 significant digits first (correctly rounded by the C library), then halves away
// from zero at the wanted decimal.
void AppendFixedExact(std::string& out, long double value, int decimals, std::string_view separator) {
    // to_chars, not printf: the C locale's decimal point (two bytes in some locales) would move the digits.
    char buffer[64];
    const std::to_chars_result printed =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, 17);
    *printed.ptr = '\0';
    std::string_view text(buffer, static_cast<std::size_t>(printed.ptr - buffer));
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
        kept.assign(1, '0');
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
            kept.assign(1, '0');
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

namespace {

// Writes `scaled`, a magnitude counted in units of its last decimal, backwards so that it ends just before
// `end`, with the separator in front of the last `decimals` digits; returns the first byte written.
char* WriteScaledBackwards(char* end, bool negative, uint64_t scaled, int decimals,
                           std::string_view separator) {
    char* p = end;
    const bool zero = scaled == 0;
    for (int d = 0; d < decimals; ++d) {
        *--p = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    }
    if (decimals > 0) {
        if (separator.size() == 1) {
            *--p = separator.front();
        } else {
            p -= separator.size();
            std::memcpy(p, separator.data(), separator.size());
        }
    }
    do {
        *--p = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    } while (scaled != 0);
    if (negative && !zero) {
        *--p = '-';
    }
    return p;
}

// The usual case, without the C library: the value scaled to its last printed decimal and rounded there
// directly, written backwards to end before `end` (room for 40 bytes). Returns the first byte written,
// or nullptr when the exact rule must decide.
char* FixedFastBackwards(char* end, long double value, int decimals, std::string_view separator) {
    if (decimals < 0 || decimals > 4 || separator.size() > 4) {
        return nullptr;
    }
    // Double precision is plenty here, and its conversions avoid the slow control-word switches of
    // extended reals.
    const double scaledValue = static_cast<double>(value * kPowersOfTen[decimals]);
    const bool negative = std::signbit(scaledValue);
    const double x = std::fabs(scaledValue);
    if (!(x < 4e15)) {
        return nullptr; // large, infinite or not a number
    }
    const auto whole = static_cast<uint64_t>(static_cast<int64_t>(x));
    const double fraction = x - static_cast<double>(whole);
    // Taking the value to 18 digits moves it by at most 5e-18 of itself, and the scaled double is off by
    // at most 1.2e-16 of itself; unless the fraction lies that close to one half, rounding x directly
    // gives the digits of the exact rule.
    if (std::fabs(fraction - 0.5) <= 1e-13 * (x + 1.0)) {
        return nullptr;
    }
    const uint64_t scaled = whole + (fraction > 0.5 ? 1u : 0u);
    return WriteScaledBackwards(end, negative, scaled, decimals, separator);
}

// The length of the control character at the start of `text` (a C0 or C1 control or DEL), 0 when it
// starts with anything else.
std::size_t ControlLength(std::string_view text) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x20 || first == 0x7F) {
        return 1;
    }
    if (first == 0xC2 && text.size() > 1) {
        const auto second = static_cast<unsigned char>(text[1]);
        return second >= 0x80 && second <= 0x9F ? 2 : 0;
    }
    return 0;
}

bool HasControl(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (ControlLength(text.substr(k)) > 0) {
            return true;
        }
    }
    return false;
}

// `text` with every control character replaced by "?": one character for one, so widths stay.
std::string WithoutControls(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        if (const std::size_t control = ControlLength(text.substr(k))) {
            clean += '?';
            k += control;
        } else {
            clean += text[k++];
        }
    }
    return clean;
}

// Collects the fields of one Append in a buffer on the stack and hands them to the string in one append
// at the end; a piece too long for the buffer goes straight to the string.
class FieldWriter {
public:
    explicit FieldWriter(std::string& out) : out_(out) {}
    ~FieldWriter() { Flush(); }

    void Write(const char* data, std::size_t bytes) {
        if (used_ + bytes > sizeof buffer_) {
            Flush();
            if (bytes > sizeof buffer_) {
                out_.append(data, bytes);
                return;
            }
        }
        std::memcpy(buffer_ + used_, data, bytes);
        used_ += bytes;
    }
    void WriteSpaces(std::size_t count) {
        static constexpr char kSpaces[] = "                ";
        if (count <= 16 && used_ + 16 <= sizeof buffer_) {
            // A fixed-size copy is a single store; only `count` of the spaces are kept.
            std::memcpy(buffer_ + used_, kSpaces, 16);
            used_ += count;
            return;
        }
        if (used_ + count > sizeof buffer_) {
            Flush();
            out_.append(count, ' ');
            return;
        }
        std::memset(buffer_ + used_, ' ', count);
        used_ += count;
    }
    // A field that shows `chars` characters, right-aligned in `width`.
    void WriteField(const char* data, std::size_t bytes, std::size_t chars, std::size_t width) {
        if (chars < width) {
            WriteSpaces(width - chars);
        }
        Write(data, bytes);
    }

private:
    void Flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

    std::string& out_;
    std::size_t used_ = 0;
    char buffer_[240];
};

} // namespace

void AppendFixed(std::string& out, long double value, int decimals, std::string_view decimalSeparator) {
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    if (const char* begin = FixedFastBackwards(end, value, decimals, decimalSeparator)) {
        out.append(begin, static_cast<std::size_t>(end - begin));
    } else if (std::isnan(value)) {
        out += "NAN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
    } else {
        AppendFixedExact(out, value, decimals, decimalSeparator);
    }
}

ReportFormatter::ReportFormatter(std::string decimalSeparator)
    : separator_(std::move(decimalSeparator)),
      separatorExtraBytes_(separator_.size() - CharCount(separator_)) {}

void ReportFormatter::Append(std::string& out, std::string_view format,
                             std::initializer_list<FormatArg> args) const {
    auto arg = args.begin();
    const char* p = format.data();
    const char* const end = p + format.size();
    FieldWriter writer(out);
    while (p < end) {
        const char* literal = p;
        while (p < end && *p != '%') {
            ++p;
        }
        if (p > literal) {
            writer.Write(literal, static_cast<std::size_t>(p - literal));
        }
        if (p == end) {
            break;
        }
        ++p;
        if (p < end && *p == '%') {
            writer.Write("%", 1);
            ++p;
            continue;
        }
        std::size_t width = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            width = width * 10 + static_cast<std::size_t>(*p++ - '0');
        }
        int precision = -1;
        if (p < end && *p == '.') {
            ++p;
            precision = 0;
            while (p < end && *p >= '0' && *p <= '9') {
                precision = precision * 10 + (*p++ - '0');
            }
        }
        assert(p < end && "format string ends inside a conversion");
        assert(arg != args.end() && "fewer values than conversions");
        if (p >= end || arg == args.end()) {
            return;
        }
        const char conversion = *p++;
        const FormatArg& value = *arg++;
        char buffer[48];
        char* const bufferEnd = buffer + sizeof buffer;
        switch (conversion) {
        case 'd': {
            assert(value.kind() == FormatArg::Kind::Integer);
            const int32_t integer = value.integer();
            const uint64_t magnitude =
                integer < 0 ? uint64_t{0} - static_cast<uint64_t>(integer) : static_cast<uint64_t>(integer);
            const char* begin = WriteScaledBackwards(bufferEnd, integer < 0, magnitude, 0, {});
            const auto bytes = static_cast<std::size_t>(bufferEnd - begin);
            writer.WriteField(begin, bytes, bytes, width);
            break;
        }
        case 's': {
            assert(value.kind() == FormatArg::Kind::Text);
            const std::string_view text = value.text();
            if (HasControl(text)) {
                const std::string clean = WithoutControls(text);
                writer.WriteField(clean.data(), clean.size(), CharCount(clean), width);
            } else {
                writer.WriteField(text.data(), text.size(), CharCount(text), width);
            }
            break;
        }
        case 'f': {
            assert(value.kind() == FormatArg::Kind::Real);
            const int decimals = precision < 0 ? 6 : precision;
            if (const char* begin = FixedFastBackwards(bufferEnd, value.real(), decimals, separator_)) {
                const auto bytes = static_cast<std::size_t>(bufferEnd - begin);
                writer.WriteField(begin, bytes, bytes - (decimals > 0 ? separatorExtraBytes_ : 0), width);
            } else {
                std::string exact;
                AppendFixed(exact, value.real(), decimals, separator_);
                writer.WriteField(exact.data(), exact.size(), CharCount(exact), width);
            }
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
