/*
 * Checks the locale-dependent parts of the output: the decimal separator, the header's date and
 * time, and the order of texts. CreateLocaleServices turns a locale id, and optionally a fixed
 * time, into the object under test, while LocaleIdFromEnvironment derives such an id from LC_ALL
 * and LANG. Two of the tests rewrite these variables for the whole process, so a test that reads
 * them has to set or unset both first.
 */
#include "core/LocaleServices.h"
#include "core/Windows1251.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <vector>

namespace zevo {
namespace {

TEST(LocaleServices, DecimalSeparatorFollowsTheLocale) {
    EXPECT_EQ(CreateLocaleServices("ru_RU")->DecimalSeparator(), ",");
    EXPECT_EQ(CreateLocaleServices("en_US")->DecimalSeparator(), ".");
    EXPECT_EQ(CreateLocaleServices("")->DecimalSeparator(), ".");
}

TEST(LocaleServices, LocaleComesFromLcAllThenLang) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // A null pointer means unset and "" means set but empty; either lets LANG decide. The encoding
    // and the @ part are cut off, and "C" or "POSIX" gives the empty id, even when "C" in LC_ALL
    // hides a Russian LANG.
    const Case cases[] = {{nullptr, "ru_RU.UTF-8", "ru_RU"}, {"en_US.UTF-8", "ru_RU.UTF-8", "en_US"},
                          {"", "de_DE@euro", "de_DE"},       {nullptr, nullptr, ""},
                          {"C", "ru_RU.UTF-8", ""},          {nullptr, "POSIX", ""}};
    for (const Case& c : cases) {
        // setenv needs a real string, so a null entry is turned into unsetenv; the last argument,
        // 1, replaces a value left by the previous case.
        c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
#ifdef _WIN32
        // There the regional settings speak when the environment does not.
        if (c.lcAll == nullptr && c.lang == nullptr) {
            EXPECT_FALSE(LocaleIdFromEnvironment().empty());
            continue;
        }
#endif
        EXPECT_EQ(LocaleIdFromEnvironment(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(LocaleServices, HeaderDateIsShortDateSpaceTimeWithSeconds) {
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));
    const std::string ru = CreateLocaleServices("ru_RU", when)->CurrentDateTime();
    EXPECT_TRUE(std::regex_match(ru, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << ru;
    // The no-break space before AM/PM is a plain space, which Windows-1251 can hold.
    const std::string en = CreateLocaleServices("en_US", when)->CurrentDateTime();
    // regex_match has to cover the whole string, so a no-break space before AM or PM would fail
    // against the plain one here. The year may have two or four digits.
    EXPECT_TRUE(std::regex_match(en, std::regex(R"(\d{1,2}/\d{1,2}/\d\d(\d\d)? \d{1,2}:\d\d:\d\d [AP]M)")))
        << en;
}

TEST(LocaleServices, AnIdThatCannotBeParsedGivesTheRootLocale) {
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));
    const std::string root = CreateLocaleServices("", when)->CurrentDateTime();
    for (const char* environment : {"serbocroatian", "abcdefghijkl", "123456789012.UTF-8", "ru_RU.UTF-8@@"}) {
        SCOPED_TRACE(environment);
        unsetenv("LC_ALL");
        setenv("LANG", environment, 1);
        const auto locale = CreateLocaleServices(LocaleIdFromEnvironment(), when);
        // The entry starting with r is the exception in the list: it still yields Russian and its
        // comma, while the others must behave like the empty id.
        EXPECT_EQ(locale->DecimalSeparator(), environment[0] == 'r' ? "," : ".");
        const std::string header = locale->CurrentDateTime();
        EXPECT_TRUE(FitsWindows1251(header) && !header.empty()) << header;
        if (environment[0] != 'r') {
            EXPECT_EQ(header, root);
        }
        // Comparing bytes would put "B" before "a", so this shows that real collation still works
        // after the fallback.
        EXPECT_LT(locale->Compare("a", "B"), 0);
    }
    unsetenv("LANG");
}

// The report, the window and every export are Windows-1251 text; a locale whose separator, digits or
// date words are not in it takes the point and Latin digits rather than a row of "?".
TEST(LocaleServices, LocalesBeyondWindows1251UseThePointAndLatinDigits) {
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));
    for (const char* id : {"ar_EG", "fa_IR", "ps_AF", "my_MM"}) {
        SCOPED_TRACE(id);
        const auto locale = CreateLocaleServices(id, when);
        // Windows gives Pashto a comma, which is fine; the Arabic separator never is.
        EXPECT_TRUE(locale->DecimalSeparator() == "." || std::string(id) == "ps_AF")
            << locale->DecimalSeparator();
        EXPECT_TRUE(FitsWindows1251(locale->DecimalSeparator()));
        const std::string header = locale->CurrentDateTime();
        EXPECT_TRUE(FitsWindows1251(header)) << header;
        EXPECT_TRUE(std::regex_search(header, std::regex(R"(\d+\D+\d+\D+\d+ .*\d+:\d\d:\d\d)"))) << header;
        // FitsWindows1251 cannot catch this, because a question mark is itself a Windows-1251
        // character.
        EXPECT_EQ(header.find('?'), std::string::npos) << header;
    }
}

// The sort is stable, so texts the locale holds equal, such as "Alpha" and "ALPHA", keep their
// incoming order.
std::vector<std::string> Sorted(const LocaleServices& locale, std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const std::string& a, const std::string& b) { return locale.Less(a, b); });
    return texts;
}

TEST(LocaleServices, CollationIgnoresCaseAndPutsSpaceBeforeDigits) {
    const auto en = CreateLocaleServices("en_US");
    EXPECT_EQ(Sorted(*en, {"/g/b1Pair.cry", "/g/A2Pair.cry", "/g/c3Pair.cry"}),
              (std::vector<std::string>{"/g/A2Pair.cry", "/g/b1Pair.cry", "/g/c3Pair.cry"}));
    // Percentages padded with a space sort by value because the space ranks before digits. If it
    // were ignored, "33.3 %" would come before " 6.3 %".
    EXPECT_EQ(Sorted(*en, {"33.3 %", " 6.3 %", "83.3 %", " 3.3 %"}),
              (std::vector<std::string>{" 3.3 %", " 6.3 %", "33.3 %", "83.3 %"}));
    EXPECT_EQ(en->Compare("Alpha", "ALPHA"), 0);
    const auto ru = CreateLocaleServices("ru_RU");
#ifdef _WIN32
    // The system's collation (Windows, and Wine after it) puts Latin before Cyrillic under every locale.
    EXPECT_EQ(Sorted(*ru, {"beta", "Яблоко", "alpha", "арбуз"}),
              (std::vector<std::string>{"alpha", "beta", "арбуз", "Яблоко"}));
#else
    // Here the Russian locale places Cyrillic ahead of Latin. Case is ignored too: арбуз precedes
    // Яблоко, although the capital Я has the lower code.
    EXPECT_EQ(Sorted(*ru, {"beta", "Яблоко", "alpha", "арбуз"}),
              (std::vector<std::string>{"арбуз", "Яблоко", "alpha", "beta"}));
#endif
}

} // namespace
} // namespace zevo
