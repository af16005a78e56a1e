// The files layer's messages in the user's language: Russian under a Russian locale, English otherwise.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "core/LocaleServices.h"
#include "files/AnswerFiles.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/JudgementCsv.h"
#include "fixtures/GroupFixtures.h"
#include "fixtures/MessageLanguage.h"

namespace zevo {
namespace {

using fixtures::LocaleEnvironment;

// One message for each kind of failure, gathered first so that both tests compare the same four
// with their own language's texts.
struct Messages {
    std::string missingFile;
    std::string emptyFolder;
    std::string longKey;
    std::string badCsv;
};

// Provokes four failures and keeps their texts. Each call must fail, because error() is taken
// without a check. The caller sets the locale beforehand and keeps it in force throughout, since
// the messages are made during these calls.
Messages MessagesOfTheFilesLayer(const fixtures::TempDir& dir) {
    Messages messages;
    messages.missingFile = ReadWholeFile(dir / "absent.cry", 100).error().message;
    // The folder exists but is empty, so the failure is about missing answer files and not about
    // the folder.
    std::filesystem::create_directories(dir / "G7");
    messages.emptyFolder = ListAnswerFiles(dir / "G7", *CreateLocaleServices("")).error().message;
    messages.longKey = CipherKey::FromSetting("12345678901234567").error().message;
    messages.badCsv = ParseJudgementCsv("expert,code,date,first,second,winner\n\"A,1,,x,y,x\n", dir / "j.csv",
                                        *CreateLocaleServices(""))
                          .error()
                          .message;
    return messages;
}

TEST(FilesMessages, AreRussianUnderARussianLocale) {
    if (!LocaleEnvironment::RussianAvailable()) {
        GTEST_SKIP() << "this build has no gettext";
    }
    const fixtures::TempDir dir;
    // Must come before the messages are made and live until they are.
    const LocaleEnvironment russian(fixtures::RussianLocale);
    const Messages m = MessagesOfTheFilesLayer(dir);
    // Only the start is compared, as the system's own reason follows the colon.
    EXPECT_EQ(m.missingFile.rfind("Не удаётся открыть " + DisplayPath(dir / "absent.cry") + ": ", 0), 0u)
        << m.missingFile;
    EXPECT_EQ(m.emptyFolder,
              "В папке " + DisplayPath(dir / "G7") + " нет ни одного файла ответов (*Pair.cry).");
    EXPECT_EQ(m.longKey, "Ключ шифра, заданный в ZEVO_PAIR_KEY, содержит знаков: 17; допустимо от 1 до 16.");
    EXPECT_EQ(m.badCsv,
              DisplayPath(dir / "j.csv") + ", строка 2, столбец \"expert\": поле в кавычках не закрыто.");
}

TEST(FilesMessages, AreEnglishUnderAnEnglishLocaleOrNone) {
    for (const auto& variables : {fixtures::EnglishLocale, fixtures::NoLocale}) {
        const fixtures::TempDir dir;
        // Created anew in each round, so one set of variables is gone before the next applies.
        const LocaleEnvironment english(variables);
        const Messages m = MessagesOfTheFilesLayer(dir);
        // The reason is the system's own.
        EXPECT_EQ(m.missingFile.rfind("Cannot open " + DisplayPath(dir / "absent.cry") + ": ", 0), 0u)
            << m.missingFile;
        EXPECT_EQ(m.emptyFolder, DisplayPath(dir / "G7") + " holds no answer file (*Pair.cry).");
        EXPECT_EQ(m.longKey, "The cipher key set in ZEVO_PAIR_KEY has 17 characters; it must have 1 to 16.");
        EXPECT_EQ(m.badCsv,
                  DisplayPath(dir / "j.csv") + ", line 2, column \"expert\": a quoted field is not closed.");
    }
}

} // namespace
} // namespace zevo
