/*
 * Checks how messages are filled in, translated and put in the right plural form, and how their
 * language is chosen. FormatMessage replaces numbered placeholders, Tr and TrN look up a
 * translation by the English text and fall back to that text, and the language follows the
 * environment variables. A LocaleEnvironment object sets up those variables for the calls after
 * it, so its position in a test matters. The tests of Russian messages are skipped where no
 * translation is available.
 */
#include "core/Messages.h"

#include <cerrno>
#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "core/LocaleServices.h"
#include "fixtures/MessageLanguage.h"

namespace zevo {
namespace {

using fixtures::LocaleEnvironment;

TEST(Messages, FormatPutsTheArgumentsWhereThePatternSays) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}: cannot read the file: {1}.", "a.cry: cannot read the file: denied."},
        {"{1} <- {0}", "denied <- a.cry"},  // a translation may reorder
        {"{0} and {0}", "a.cry and a.cry"}, // or repeat
        {"{{0}} is {0}", "{0} is a.cry"},   // doubled braces are braces
        {"{2} {x} {} {0", "{2} {x} {} {0"}, // what names no argument stays
        {"no arguments", "no arguments"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // All patterns get the same two arguments, so those that use one or none also show that a
        // spare argument is dropped without a trace.
        EXPECT_EQ(FormatMessage(c.pattern, {"a.cry", "denied"}), c.expected) << c.pattern;
    }
}

TEST(Messages, TrFormatsTextsAndIntegers) {
    EXPECT_EQ(Tr("{0} holds {1} files; at most {2}.", std::string("G"), std::size_t{16}, -3),
              "G holds 16 files; at most -3.");
}

TEST(Messages, LanguageComesFromLcAllThenLcMessagesThenLang) {
    struct Case {
        // Members left out of the braces below stay null, which stands for an unset variable.
        // Designated initializers must keep the order in which the members are declared.
        LocaleEnvironment::Variables variables;
        MessageLanguage expected;
    };
    using enum MessageLanguage;
    // The language code has to match as a whole: "ru", "ru_UA.KOI8-U" and "ru_RU@latin" are
    // Russian, but "run_RU" is not, though it begins with the same two letters.
    const Case cases[] = {
        {{.lang = "ru_RU.UTF-8"}, Russian},
        {{.lang = "ru"}, Russian},
        {{.lang = "ru_UA.KOI8-U"}, Russian},
        {{.lang = "ru_RU@latin"}, Russian},
        {{.lcMessages = "ru_RU.UTF-8", .lang = "en_US.UTF-8"}, Russian},
        {{.lcAll = "en_US.UTF-8", .lcMessages = "ru_RU.UTF-8", .lang = "ru_RU.UTF-8"}, English},
        {{.lcAll = "", .lcMessages = "", .lang = "ru_RU.UTF-8"}, Russian}, // empty means not set
        {{.lcAll = "C", .lang = "ru_RU.UTF-8"}, English},
        {{.lang = "en_US.UTF-8", .language = "ru"}, English}, // LANGUAGE does not choose
        {{.lang = "run_RU"}, English},
        {{.lang = "serbocroatian"}, English},
        {{}, SystemMessageLanguage()}, // English but on Windows, whose user may have Russian
    };
    for (const Case& c : cases) {
        const LocaleEnvironment environment(c.variables);
        EXPECT_EQ(MessageLanguageFromEnvironment(), c.expected)
            << (c.variables.lcAll ? c.variables.lcAll : "-") << " "
            << (c.variables.lcMessages ? c.variables.lcMessages : "-") << " "
            << (c.variables.lang ? c.variables.lang : "-");
    }
}

class RussianMessages : public testing::Test {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so the tests of this fixture need no
    // check of their own.
    void SetUp() override {
        if (!LocaleEnvironment::RussianAvailable()) {
            GTEST_SKIP() << "this build has no gettext: the messages stay English";
        }
    }
};

TEST_F(RussianMessages, ComeUnderARussianLocaleAndEnglishOtherwise) {
    const char* message = "{0}: no such file or folder.";
    {
        // The inner block ends this object's life before the English environments below are set
        // up.
        const LocaleEnvironment russian(fixtures::RussianLocale);
        EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::Russian);
        EXPECT_EQ(Tr(message, "\"G\""), "\"G\": нет такого файла или папки.");
        // A message the catalogue lacks stays as it is.
        EXPECT_EQ(Tr("A message no catalogue has"), "A message no catalogue has");
        // Without a translation the English forms are used. The first 5 selects the form and the
        // second fills {0}.
        EXPECT_EQ(TrN("{0} thing", "{0} things", 5, 5), "5 things");
    }
    // The last entry sets LANGUAGE to Russian under a German locale, which must still give English
    // text.
    for (const auto& variables : {fixtures::EnglishLocale, fixtures::NoLocale,
                                  LocaleEnvironment::Variables{.lang = "de_DE.UTF-8", .language = "ru"}}) {
        const LocaleEnvironment english(variables);
        EXPECT_EQ(Tr(message, "\"G\""), "\"G\": no such file or folder.");
    }
    // Back and forth in one process: no translation looked up before is reused.
    const LocaleEnvironment again(fixtures::RussianLocale);
    EXPECT_EQ(Tr(message, "\"G\""), "\"G\": нет такого файла или папки.");
}

TEST_F(RussianMessages, StayEnglishWhereTheCatalogueIsNotFound) {
    const LocaleEnvironment russian(fixtures::RussianLocale);
    // The Russian variables are already in force, so the English results below come from the
    // missing catalogue folder alone.
    InitMessages(fixtures::CatalogueProgramFolder() / "no such folder");
    EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::English);
    EXPECT_EQ(Tr("Usage:"), "Usage:");
    EXPECT_EQ(SystemErrorText(ENOENT), std::generic_category().message(ENOENT));
}

TEST_F(RussianMessages, PluralsFollowTheRussianRule) {
    const char* one = "{0} group: {1} done, {2} refused";
    const char* many = "{0} groups: {1} done, {2} refused";
    {
        const LocaleEnvironment russian(fixtures::RussianLocale);
        struct Case {
            int count;
            const char* expected;
        };
        // Numbers ending in 1 take the first form and those ending in 2 to 4 the second, except
        // that endings 11 to 14 join all the rest in the third. So 21 goes with 1 and 24 with 2,
        // but 11 and 112 go with 5.
        for (const Case& c :
             {Case{1, "1 группа"}, Case{2, "2 группы"}, Case{5, "5 групп"}, Case{11, "11 групп"},
              Case{21, "21 группа"}, Case{24, "24 группы"}, Case{112, "112 групп"}}) {
            // The count is passed twice, once to select the form and once as the argument for {0};
            // the two zeros fill {1} and {2}.
            EXPECT_EQ(TrN(one, many, c.count, c.count, 0, 0),
                      std::string(c.expected) + ": готово 0, отклонено 0");
        }
    }
    const LocaleEnvironment english(fixtures::EnglishLocale);
    EXPECT_EQ(TrN(one, many, 1, 1, 1, 0), "1 group: 1 done, 0 refused");
    EXPECT_EQ(TrN(one, many, 3, 3, 2, 1), "3 groups: 2 done, 1 refused");
}

TEST_F(RussianMessages, WorkerThreadsGetThemToo) {
    const LocaleEnvironment russian(fixtures::RussianLocale);
    std::string inThread;
    // Joining before the comparison guarantees that the thread has finished writing the string. A
    // language set for the calling thread alone would not reach this one.
    std::thread([&inThread] { inThread = Tr("Usage:"); }).join();
    EXPECT_EQ(inThread, "Вызов:");
}

// The report's numbers, dates and sorting read the process's locale and LC_ALL/LANG: choosing the
// messages' language must change neither.
TEST_F(RussianMessages, LeaveTheProcessLocaleAndTheReportLocaleAlone) {
    // A null second argument asks for the current locale without changing it. The answer is copied
    // into a string because a later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const LocaleEnvironment russian(fixtures::RussianLocale);
    // Looks up a translation first, so that the checks below also cover what the lookup itself
    // might change.
    EXPECT_EQ(Tr("Usage:"), "Вызов:");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    EXPECT_EQ(LocaleIdFromEnvironment(), "ru_RU");
    EXPECT_EQ(CreateLocaleServices(LocaleIdFromEnvironment())->DecimalSeparator(), ",");
}

TEST_F(RussianMessages, SystemReasonsFollowTheLanguage) {
    // Taken before the Russian environment exists, to serve as the accepted fallback text.
    const std::string english = SystemErrorText(ENOENT);
    const LocaleEnvironment russian(fixtures::RussianLocale);
    const std::string text = SystemErrorText(ENOENT);
    // Russian where the C library's catalogue is installed (libc-l10n), its own English otherwise.
    EXPECT_TRUE(text == english || text == "Нет такого файла или каталога") << text;
}

} // namespace
} // namespace zevo
