#include "core/ReportFormat.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <locale.h>
#include <random>

namespace zevo {
namespace {

struct FixedCase {
    long double value;
    int decimals;
    const char* expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << static_cast<double>(c.value) << " with " << c.decimals << " decimals";
}

class FixedRounding : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedRounding, TakesEighteenDigitsThenRoundsHalvesAwayFromZero) {
    const FixedCase& c = GetParam();
    std::string out;
    AppendFixed(out, c.value, c.decimals, ".");
    EXPECT_EQ(out, c.expected) << "value " << static_cast<double>(c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, FixedRounding,
                         testing::Values(
                             // The four examples of the rounding rule.
                             FixedCase{6.25L, 1, "6.3"}, FixedCase{0.125L, 2, "0.13"},
                             FixedCase{12.5L, 0, "13"}, FixedCase{3.0L / 40.0L, 2, "0.08"},
                             // Decimal halves that a binary real holds a hair below.
                             FixedCase{2.675L, 2, "2.68"}, FixedCase{1.005L, 2, "1.01"},
                             FixedCase{0.045L, 2, "0.05"}, FixedCase{1.0L / 8.0L, 2, "0.13"},
                             FixedCase{7.0L / 8.0L, 2, "0.88"},
                             // A value within 18 digits of a half counts as the half.
                             FixedCase{0.5L - std::ldexp(1.0L, -64), 0, "1"},
                             // ... but one clearly below it does not.
                             FixedCase{0.4999999L, 0, "0"}, FixedCase{0.124999L, 2, "0.12"},
                             // Signs: halves away from zero on both sides, and no minus sign on a zero.
                             FixedCase{-2.5L, 0, "-3"}, FixedCase{-0.125L, 2, "-0.13"},
                             FixedCase{-0.004L, 2, "0.00"}, FixedCase{-0.0L, 1, "0.0"},
                             // Carries and plain cases.
                             FixedCase{99.995L, 2, "100.00"}, FixedCase{9.96L, 1, "10.0"},
                             FixedCase{0.0L, 2, "0.00"}, FixedCase{1.0L / 3.0L, 3, "0.333"},
                             FixedCase{100.0L, 0, "100"}, FixedCase{1e20L, 0, "100000000000000000000"},
                             FixedCase{123456.5L, 0, "123457"}, FixedCase{0.000001L, 8, "0.00000100"}));

#ifndef _WIN32
// The window runs under the user's C locale, whose decimal point may be a character of two bytes (Pashto
// writes U+066B); the digits of the exact rule must not depend on it. (POSIX thread locales.)
TEST(FixedRounding, IgnoresTheDecimalPointOfTheCLocale) {
    const locale_t pashto = newlocale(LC_NUMERIC_MASK, "ps_AF.UTF-8", static_cast<locale_t>(nullptr));
    if (pashto == static_cast<locale_t>(nullptr)) {
        GTEST_SKIP() << "the locale ps_AF.UTF-8 is not installed";
    }
    const locale_t before = uselocale(pashto);
    for (const FixedCase& c : {FixedCase{0.125L, 2, "0.13"}, FixedCase{-2.5L, 0, "-3"},
                               FixedCase{1e20L, 0, "100000000000000000000"}}) {
        std::string out;
        AppendFixed(out, c.value, c.decimals, ".");
        EXPECT_EQ(out, c.expected) << "value " << static_cast<double>(c.value);
    }
    uselocale(before);
    freelocale(pashto);
}
#endif

TEST(ReportFormatter, UsesTheLocaleDecimalSeparator) {
    const ReportFormatter comma(",");
    EXPECT_EQ(comma("%5.3f", {1.0L / 3.0L}), "0,333");
    EXPECT_EQ(comma("%10.2f", {0.125L}), "      0,13");
}

TEST(ReportFormatter, RightAlignsFieldsAndNeverCutsThem) {
    const ReportFormatter f(".");
    EXPECT_EQ(f("%2d. %20s  %9s %6d", {3, "Ivanov", "05.11.2012", 17}),
              " 3.               Ivanov  05.11.2012     17");
    EXPECT_EQ(f("%3s|%1s|%4d", {"abcdef", "", -12}), "abcdef| | -12");
    // Widths count characters, not bytes of UTF-8.
    EXPECT_EQ(f("%10s", {"Иванов"}), "    Иванов");
    EXPECT_EQ(f("%23s", {"Оцениваемые объекты"}), "    Оцениваемые объекты");
    EXPECT_EQ(f("%4.0f%5.1f%4.0f%5.2f", {12.0L, 0.8L, 50.0, 0.4L}), "  12  0.8  50 0.40");
    EXPECT_EQ(f("%5.1f %s  %s", {62.5L, "%", "Alpha"}), " 62.5 %  Alpha");
    EXPECT_EQ(f("100%% of %d", {3}), "100% of 3");
}

// The shortcut of AppendFixed and of %f against the rule taken literally, where they could part: values
// within a few units of the last place of a decimal half, at every number of decimals the report
// uses, of both signs and magnitudes up to the largest the report prints, plus random values.
TEST(FixedShortcut, AgreesWithTheExactRuleNearDecimalHalves) {
    std::vector<long double> values;
    for (int decimals = 0; decimals <= 4; ++decimals) {
        const long double scale = std::pow(10.0L, decimals);
        for (const long double whole :
             {0.0L, 1.0L, 2.0L, 6.0L, 12.0L, 99.0L, 123.0L, 999.0L, 4096.0L, 1e6L}) {
            for (int last = 0; last < 10; ++last) {
                const long double half = (whole * scale + last + 0.5L) / scale;
                long double below = half;
                long double above = half;
                for (int step = 0; step < 40; ++step) {
                    values.push_back(below);
                    values.push_back(above);
                    below = std::nextafter(below, 0.0L);
                    above = std::nextafter(above, 2 * half + 1);
                }
                // Farther off, where the shortcut's margin ends.
                for (const long double offset : {1e-16L, 1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-10L}) {
                    values.push_back(half * (1 + offset));
                    values.push_back(half * (1 - offset));
                }
            }
        }
    }
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> uniform(0.0, 200.0);
    for (int k = 0; k < 20000; ++k) {
        values.push_back(static_cast<long double>(uniform(random)) / (1 + k % 7));
    }
    const std::size_t count = values.size();
    for (std::size_t k = 0; k < count; ++k) {
        values.push_back(-values[k]);
    }

    const ReportFormatter comma(",");
    const ReportFormatter wide("\u066B"); // a separator of two bytes in UTF-8
    int differences = 0;
    for (const long double value : values) {
        for (int decimals = 0; decimals <= 4 && differences < 10; ++decimals) {
            std::string exact;
            AppendFixedExact(exact, value, decimals, ",");
            std::string fast;
            AppendFixed(fast, value, decimals, ",");
            const std::string format = "%." + std::to_string(decimals) + "f";
            std::string wideExact;
            AppendFixedExact(wideExact, value, decimals, "\u066B");
            if (fast != exact || comma(format, {value}) != exact || wide(format, {value}) != wideExact) {
                ++differences;
                ADD_FAILURE() << "value " << static_cast<double>(value) << " with " << decimals
                              << " decimals: exact " << exact << ", shortcut " << fast << ", formatter "
                              << comma(format, {value});
            }
        }
    }
}

TEST(ReportFormatter, WritesControlCharactersOfTextsAsQuestionMarks) {
    const ReportFormatter f(".");
    // ESC, LF, CR, TAB, DEL and the C1 control CSI (U+009B) are one character each, and stay one.
    EXPECT_EQ(f("%8s|", {"\x1b[31mA"}), "  ?[31mA|");
    EXPECT_EQ(f("%s", {"a\nb\rc\td\x7f"
                       "e\u009bf"}),
              "a?b?c?d?e?f");
    EXPECT_EQ(f("%6s", {"Ж\u009b"}), "    Ж?");
    // Letters beyond ASCII that share the lead byte of C1 controls are kept.
    EXPECT_EQ(f("%s", {"\u00a0\u00a9\u00bf"}), "\u00a0\u00a9\u00bf");
}

} // namespace
} // namespace zevo
