// The window's messages that come from the layers below are Russian, as all its texts are: a failed
// Open's message box and the run's refusal in the status bar.
#include <filesystem>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "files/FileIO.h"
#include "fixtures/MessageLanguage.h"
#include "ui/PathText.h"
#include "ui/Translations.h"

namespace zevo::fakes {
namespace {

using fixtures::CatalogueProgramFolder;
using fixtures::LocaleEnvironment;

class WindowMessages : public WindowTest {
protected:
    // Opens a folder whose only answer file is a folder (the message box), then a group whose answers
    // have the wrong length (the status bar). Returns both texts.
    std::vector<std::string> FailAnOpenAndARun() {
        const std::filesystem::path broken = ProgramFolder() / "Groups" / "Broken";
        std::filesystem::create_directories(broken / "aPair.cry");
        OpenThroughDialog(broken / "aPair.cry");
        EXPECT_EQ(messages_.errors.size(), 1u);

        const std::filesystem::path mixed = ProgramFolder() / "Groups" / "Mixed";
        const std::vector<std::string> four = {"a", "b", "c", "d"};
        WriteAnswerFiles(mixed, {"1Pair.cry", "2Pair.cry"},
                         {fixtures::AnswerFile("X", four, "111111"),
                          fixtures::AnswerFile("Z", {"a", "b", "c", "d", "e"}, "1111111111")});
        OpenThroughDialog(mixed / "1Pair.cry");
        return {messages_.errors.empty() ? std::string() : messages_.errors.front().toStdString(),
                form().StatusText(1).toStdString()};
    }
    std::string BrokenFile() { return DisplayPath(ProgramFolder() / "Groups" / "Broken" / "aPair.cry"); }
};

TEST_F(WindowMessages, AreRussianUnderARussianLocale) {
    if (!LocaleEnvironment::RussianAvailable()) {
        GTEST_SKIP() << "this build has no gettext";
    }
    const LocaleEnvironment russian(fixtures::RussianLocale);
    const std::vector<std::string> texts = FailAnOpenAndARun();
    EXPECT_EQ(texts[0], "Не удаётся открыть " + BrokenFile() + ": это папка, а не файл.");
    EXPECT_EQ(texts[1], "Анализ не выполнен: Эксперт 1 (X): длина ответа 6, а группе нужна длина 10.");
}

// The window speaks Russian under every locale: the reasons from below too, never half English.
TEST_F(WindowMessages, AreRussianUnderAnEnglishLocaleToo) {
    if (!LocaleEnvironment::RussianAvailable()) {
        GTEST_SKIP() << "this build has no gettext";
    }
    for (const LocaleEnvironment::Variables& locale :
         {fixtures::EnglishLocale, LocaleEnvironment::Variables{.lang = "C"}}) {
        const LocaleEnvironment english(locale);
        InitWindowMessages(CatalogueProgramFolder());
        const std::vector<std::string> texts = FailAnOpenAndARun();
        EXPECT_EQ(texts[0], "Не удаётся открыть " + BrokenFile() + ": это папка, а не файл.");
        EXPECT_EQ(texts[1], "Анализ не выполнен: Эксперт 1 (X): длина ответа 6, а группе нужна длина 10.");
        messages_.errors.clear();
    }
}

} // namespace
} // namespace zevo::fakes
