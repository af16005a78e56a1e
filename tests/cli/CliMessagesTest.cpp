// The command line's messages in the user's language, in-process and through the zevo-pair program.
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/Cli.h"
#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"
#include "fixtures/MessageLanguage.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::LocaleEnvironment;

// What a run leaves behind. RunProgram sets the status to -1 when the child did not exit by
// itself, and always leaves out empty.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The arguments start with the command, without a program name. The language comes from the
// LocaleEnvironment that the calling test has set up, so that must exist before the call.
Outcome RunInProcess(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunZevoPair(args, CliEnvironment{}, out, err);
    return {status, out.str(), err.str()};
}

// Runs a built program with exactly `environment`, with nothing on standard input, and returns its exit
// status and standard error.
Outcome RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                   const char* name = "zevo-pair") {
    // A full path is needed because posix_spawn, unlike posix_spawnp, does not search PATH.
    const std::string program = (fixtures::BinDir() / name).string();
    std::vector<std::string> argvText = {program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The array points into the strings of argvText, so that vector must not change from here
    // until the child is started.
    for (std::string& arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText = environment;
    // The sanitizers' own settings pass through, so that the program runs as the tests do.
    for (const char* kept : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(kept)) {
            envText.push_back(std::string(kept) + "=" + value);
        }
    }
    // Collected only after the last entry is added: a growing envText may move its strings and
    // leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : envText) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added. Its standard error goes to
    // the pipe, while standard input is empty and standard output is thrown away.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string err;
    char buffer[4096];
    // The loop ends when no process holds the write end any more, which is why the parent closes
    // its own copy first; otherwise read would wait forever. Reading comes before waitpid because
    // a child that had filled the pipe would block and never exit.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    // posix_spawn returns its error number directly. The check can wait until here, since without
    // a child the pipe has no writer left and the loop ends at once.
    EXPECT_EQ(spawned, 0) << program;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status; -1 cannot be mistaken for one, as those run
    // from 0 to 255.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", err};
}

class CliMessages : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the English tests of this fixture are
    // skipped as well.
    void SetUp() override {
        if (!LocaleEnvironment::RussianAvailable()) {
            GTEST_SKIP() << "this build has no gettext";
        }
    }
    // Each test has its own folder. The name "absent" is never created in it, which makes it a
    // reliable missing path.
    fixtures::TempDir dir_;
};

TEST_F(CliMessages, InProcessRussianUnderARussianLocale) {
    const LocaleEnvironment russian(fixtures::RussianLocale);
    const Outcome unknown = RunInProcess({"report", "--bogus", "G"});
    // Status 2 stands for a command line that cannot be understood, 1 for a request that was
    // understood but failed, such as the missing path below.
    EXPECT_EQ(unknown.status, 2);
    // rfind with position 0 looks only at the start, so this is a test for a prefix; the usage
    // text after it may change freely.
    EXPECT_EQ(unknown.err.rfind("zevo-pair: неизвестный параметр «--bogus» для команды report\nВызов:\n", 0),
              0u)
        << unknown.err;
    EXPECT_NE(unknown.err.find("Подробнее: «zevo-pair --help»."), std::string::npos) << unknown.err;

    const Outcome factor = RunInProcess({"report", "G", "--outlier", "4"});
    EXPECT_EQ(factor.err.rfind("zevo-pair: коэффициент выбросов «4» не является числом от 1 до 3\n", 0), 0u)
        << factor.err;

    const Outcome missing = RunInProcess({"report", (dir_ / "absent").string()});
    EXPECT_EQ(missing.status, 1);
    // The expected path goes through DisplayPath too, so the test does not depend on how paths are
    // shown.
    EXPECT_EQ(missing.err, "zevo-pair: " + DisplayPath(dir_ / "absent") + ": нет такого файла или папки.\n");
}

TEST_F(CliMessages, TheSummaryOfManyGroupsTakesTheRussianPluralForm) {
    const LocaleEnvironment russian(fixtures::RussianLocale);
    const fs::path groups = fixtures::SourceDir() / "examples" / "Groups";
    const Outcome two = RunInProcess({"report", (groups / "Laptops").string(), (groups / "Energy15").string(),
                                      "--output-dir", (dir_ / "out").string()});
    EXPECT_EQ(two.status, 0) << two.err;
    // Russian uses one plural form for 2 ("группы") and another for 5 ("групп"), hence the two
    // runs with these counts.
    EXPECT_EQ(two.out, "2 группы: готово 2, отклонено 0\n");
    for (const char* empty : {"a", "b", "c", "d"}) {
        fs::create_directories(dir_ / empty); // refused: no answer files
    }
    const Outcome five = RunInProcess({"report", (groups / "Laptops").string(), (dir_ / "a").string(),
                                       (dir_ / "b").string(), (dir_ / "c").string(), (dir_ / "d").string(),
                                       "--output-dir", (dir_ / "out5").string()});
    // One refused group is enough for status 1, but it does not stop the others: Laptops is still
    // done, and 1 + 4 accounts for all five.
    EXPECT_EQ(five.status, 1) << five.err;
    EXPECT_EQ(five.out, "5 групп: готово 1, отклонено 4\n");
}

TEST_F(CliMessages, TheHelpIsRussianUnderARussianLocaleWithTheFactorsFilledIn) {
    const LocaleEnvironment russian(fixtures::RussianLocale);
    const Outcome help = RunInProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Вызов:\n  zevo-pair report PATH [--outlier X]", 0), 0u) << help.out;
    // The default factor reads 1.96 with a point even in Russian, the form in which it is typed on
    // the command line.
    for (const char* part :
         {"\nКоманды:\n", "от 1 до 3\n", "(по умолчанию 1.96; ", "\nПеременные окружения:\n",
          "  import FILE.csv --output-dir GROUP_FOLDER\n                  Записать по файлу"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    // Any brace is taken for an unfilled placeholder, so the help text itself must not use one.
    EXPECT_EQ(help.out.find("{"), std::string::npos) << "a placeholder is left";
}

TEST_F(CliMessages, InProcessEnglishOtherwise) {
    // English has to appear both when it is asked for and when no locale is set.
    for (const auto& variables : {fixtures::EnglishLocale, fixtures::NoLocale}) {
        const LocaleEnvironment english(variables);
        const Outcome unknown = RunInProcess({"report", "--bogus", "G"});
        EXPECT_EQ(unknown.err.rfind("zevo-pair: unknown option '--bogus' for report\nUsage:\n", 0), 0u)
            << unknown.err;
        const Outcome missing = RunInProcess({"report", (dir_ / "absent").string()});
        EXPECT_EQ(missing.err, "zevo-pair: " + DisplayPath(dir_ / "absent") + ": no such file or folder.\n");
        const Outcome help = RunInProcess({"--help"});
        EXPECT_NE(help.out.find("\nCommands:\n  report PATH     Write the analysis report of a group."),
                  std::string::npos);
        EXPECT_NE(help.out.find("the outlier factor of the rule |points - mean| > X*SD, from 1 to 3\n"),
                  std::string::npos);
    }
}

// The program itself chooses the language at its start from the environment it is given, without a
// Russian system locale being generated.
TEST_F(CliMessages, TheProgramSpeaksTheLanguageOfItsEnvironment) {
    const std::string absent = (dir_ / "absent").string();
    struct Case {
        std::vector<std::string> environment;
        const char* expected;
    };
    // The cases fix the order of precedence: LC_ALL wins over LANG, and LC_MESSAGES is enough by
    // itself. LANGUAGE=ru does not change the result, although gettext by itself would follow it.
    // An empty environment and an unknown locale name fall back to English.
    const Case cases[] = {
        {{"LANG=ru_RU.UTF-8"}, ": нет такого файла или папки.\n"},
        {{"LC_ALL=ru_RU.UTF-8", "LANG=en_US.UTF-8"}, ": нет такого файла или папки.\n"},
        {{"LC_MESSAGES=ru_RU.UTF-8"}, ": нет такого файла или папки.\n"},
        {{"LANG=en_US.UTF-8"}, ": no such file or folder.\n"},
        {{"LANG=en_US.UTF-8", "LANGUAGE=ru"}, ": no such file or folder.\n"},
        {{}, ": no such file or folder.\n"},
        {{"LANG=serbocroatian"}, ": no such file or folder.\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunProgram({"report", absent}, c.environment);
        EXPECT_EQ(outcome.status, 1);
        // The whole of standard error is compared, so a stray warning from the program fails the
        // case too.
        EXPECT_EQ(outcome.err, "zevo-pair: " + DisplayPath(absent) + c.expected)
            << (c.environment.empty() ? "-" : c.environment.front());
    }
    const Outcome usage = RunProgram({"frobnicate"}, {"LANG=ru_RU.UTF-8"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.rfind("zevo-pair: неизвестная команда «frobnicate»\nВызов:\n", 0), 0u) << usage.err;
    // The drawing program that zevo-pair runs speaks the same language (an empty job is damaged).
    const Outcome drawing = RunProgram({}, {"LANG=ru_RU.UTF-8"}, "zevo-pair-render");
    // RunProgram gives the child an empty standard input, and that is the job it reads here.
    EXPECT_EQ(drawing.status, 1);
    EXPECT_EQ(drawing.err, "zevo-pair-render: задание на рисование повреждено\n");
    // The path is missing as well, yet the message about the key is the only one, so the key is
    // checked before the folder.
    const Outcome key = RunProgram({"report", absent}, {"LANG=ru_RU.UTF-8", "ZEVO_PAIR_KEY="});
    EXPECT_EQ(
        key.err,
        "zevo-pair: Ключ шифра, заданный в ZEVO_PAIR_KEY, пуст; в нём должно быть от 1 до 16 знаков.\n");
}

} // namespace
} // namespace zevo
