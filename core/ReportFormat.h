#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zevo {

// One value for a report format string.
class FormatArg {
public:
    enum class Kind { Integer, Real, Text };

    FormatArg(int32_t value) : kind_(Kind::Integer), integer_(value) {}
    FormatArg(long double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const char* value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}

    Kind kind() const { return kind_; }
    int32_t integer() const { return integer_; }
    long double real() const { return real_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    union {
        int32_t integer_;
        long double real_;
        std::string_view text_;
    };
};

// Appends `value` in fixed notation with `decimals` decimals. The value is first taken to 18 significant
// decimal digits and then rounded with halves away from zero, so 0.125 gives 0.13 and 3/40, which a
// binary real holds a hair below 0.075, gives 0.08. A result of zero has no minus sign.
void AppendFixed(std::string& out, long double value, int decimals, std::string_view decimalSeparator);

// The same rule taken literally, through the 18 decimal digits of the C library, for a finite value.
// AppendFixed and the formatter's %f take a shortcut for the usual case and must always agree with it.
void AppendFixedExact(std::string& out, long double value, int decimals, std::string_view decimalSeparator);

// The report's printf-like formatter. Conversions: %Nd (integer), %Ns (text), %N.Pf (real), %%.
// Every field is right-aligned in at least N characters and never cut; widths count characters. A control
// character in a text (C0, DEL or C1) is written as "?", so that no name can move the terminal's cursor
// or break a report line.
class ReportFormatter {
public:
    explicit ReportFormatter(std::string decimalSeparator);

    const std::string& DecimalSeparator() const { return separator_; }

    void Append(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) const;
    std::string operator()(std::string_view format, std::initializer_list<FormatArg> args) const;

private:
    std::string separator_;
    std::size_t separatorExtraBytes_; // UTF-8 bytes of the separator beyond its one character
};

} // namespace zevo
