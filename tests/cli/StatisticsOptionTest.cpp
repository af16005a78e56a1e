// zevo-pair report --statistics: the significance section after the unchanged report, the JSON member,
// the option's usage errors and the batch form.
#include <gtest/gtest.h>
#include <sstream>

#include "cli/Cli.h"
#include "core/Windows1251.h"
#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// A fixed time for all the runs: the tests compare the output of separate runs text for text, so a
// clock read at run time could make them differ.
const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));
// The leading line feed belongs to the heading, because the section has to start right where the
// plain report ends.
const char kHeading[] = "\n*******Проверка значимости\n";

class StatisticsOption : public testing::Test {
protected:
    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };
    // Runs the command inside the test process with its own pair of streams; args begins with the
    // command word, without a program name.
    Outcome Run(std::vector<std::string> args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunZevoPair(args, environment_, out, err);
        return {status, out.str(), err.str()};
    }
    // The name is converted from UTF-8 to a path and back, so that a Cyrillic one such as Кофейня
    // also works where native paths are not UTF-8.
    static std::string Sample(const char* name) {
        return PathUtf8(fixtures::SourceDir() / "examples" / "Groups" / PathFromUtf8(name));
    }

    CliEnvironment environment_{std::nullopt, "ru_RU", kWhen};
    fixtures::TempDir dir_;
};

TEST_F(StatisticsOption, AppendsTheSectionAfterTheSameReport) {
    for (const char* sample : {"Energy15", "Кофейня", "Laptops"}) {
        const Outcome plain = Run({"report", Sample(sample)});
        const Outcome stats = Run({"report", Sample(sample), "--statistics"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(stats.status, 0) << stats.err;
        // This has to precede the substr calls: std::string::substr throws when its start lies
        // past the end, as it would if the second output were the shorter one.
        ASSERT_GT(stats.out.size(), plain.out.size());
        EXPECT_EQ(stats.out.substr(0, plain.out.size()), plain.out) << sample;
        EXPECT_TRUE(stats.out.substr(plain.out.size()).starts_with(kHeading)) << sample;
        EXPECT_EQ(stats.out.find("nan"), std::string::npos);
    }
}

TEST_F(StatisticsOption, TheSavedFileIsWindows1251WithTheSection) {
    const fs::path file = dir_ / "r.rtf";
    ASSERT_EQ(Run({"report", Sample("Кофейня"), "--statistics", "--output", PathUtf8(file)}).status, 0);
    const std::string bytes = fixtures::ReadBytes(file);
    std::string text = Windows1251ToUtf8(bytes);
    EXPECT_EQ(text.find('?'), std::string::npos); // every character of the section exists in Windows-1251
    std::string lf;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Drops a carriage return just where a line feed follows, so "a\r\nb" becomes "a\nb" and a
        // lone one stays. The size test keeps the look-ahead inside the text.
        if (!(text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) {
            lf += text[k];
        }
    }
    EXPECT_EQ(lf, Run({"report", Sample("Кофейня"), "--statistics"}).out);
}

TEST_F(StatisticsOption, AddsTheJsonMemberOnlyWhenAsked) {
    const Outcome plain = Run({"report", Sample("Laptops"), "--format", "json"});
    const Outcome stats = Run({"report", Sample("Laptops"), "--format", "json", "--statistics"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_EQ(plain.out.find("\"statistics\""), std::string::npos);
    EXPECT_NE(stats.out.find("\"statistics\": {"), std::string::npos);
    EXPECT_NE(stats.out.find("\"method\": \"bias-reduced\""), std::string::npos);
}

TEST_F(StatisticsOption, TakesNoValueAndComesOnce) {
    // A value, a repetition and a command other than report must all end with status 2 and leave
    // standard output empty.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", Sample("Laptops"), "--statistics=yes"},
          std::vector<std::string>{"report", Sample("Laptops"), "--statistics", "--statistics"},
          std::vector<std::string>{"decipher", Sample("Laptops"), "--statistics"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2) << testing::PrintToString(args);
        EXPECT_TRUE(o.out.empty());
    }
}

TEST_F(StatisticsOption, BatchOutputsHaveTheSectionToo) {
    const fs::path out = dir_ / "out";
    const Outcome o = Run({"report", Sample("Laptops"), Sample("Кофейня"), "--statistics", "--output-dir",
                           PathUtf8(out), "--jobs", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* name : {"Laptops Pair.rtf", "Кофейня Pair.rtf"}) {
        const std::string text = Windows1251ToUtf8(fixtures::ReadBytes(out / PathFromUtf8(name)));
        // The line ends of the saved file are not converted here, so the heading is sought with
        // CRLF and kHeading would not match.
        EXPECT_NE(text.find("\r\n*******Проверка значимости\r\n"), std::string::npos) << name;
    }
}

} // namespace
} // namespace zevo
