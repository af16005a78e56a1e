// The bundled sample groups against reports that were worked out independently of this program, in
// exact decimal arithmetic, and kept in tests/fixtures/reports.
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "cli/Cli.h"
#include "core/LocaleServices.h"
#include "core/Windows1251.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

struct Sample {
    const char* group;
    const char* locale;
    const char* expected; // file in tests/fixtures/reports
};

void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.group << " under " << s.locale;
}

std::string Report(const std::vector<std::string>& args, const char* locale) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunZevoPair(args, CliEnvironment{std::nullopt, locale, kWhen}, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
}

std::string Expected(const Sample& s) {
    std::string text =
        fixtures::ReadBytes(fixtures::SourceDir() / "tests/fixtures/reports" / PathFromUtf8(s.expected));
    const std::string date = CreateLocaleServices(s.locale, kWhen)->CurrentDateTime();
    text.replace(text.find("{DATE}"), 6, date);
    return text;
}

class SampleReport : public testing::TestWithParam<Sample> {};

TEST_P(SampleReport, MatchesTheIndependentCalculationLineByLine) {
    const Sample& s = GetParam();
    const fs::path folder = fixtures::SourceDir() / "examples/Groups" / PathFromUtf8(s.group);
    std::istringstream actual(Report({"report", PathUtf8(folder)}, s.locale));
    std::istringstream expected(Expected(s));
    int number = 0;
    for (std::string want; std::getline(expected, want); ++number) {
        std::string got;
        ASSERT_TRUE(std::getline(actual, got)) << "report ends before line " << number;
        EXPECT_EQ(got, want) << "line " << number;
    }
    std::string extra;
    EXPECT_FALSE(std::getline(actual, extra)) << "report goes on with: " << extra;
}

TEST_P(SampleReport, GroupDataFileReportsLikeTheFolderBarTheCodes) {
    const Sample& s = GetParam();
    const fs::path data =
        fixtures::SourceDir() / "examples/Data" / PathFromUtf8(std::string(s.group) + ".cry");
    const std::string fromData = Report({"report", PathUtf8(data)}, s.locale);
    const std::string fromFolder = Report(
        {"report", PathUtf8(fixtures::SourceDir() / "examples/Groups" / PathFromUtf8(s.group))}, s.locale);
    // The expert list is the only place the codes show; a group data file stores none, so each is 1.
    std::istringstream a(fromData);
    std::istringstream b(fromFolder);
    for (std::string x, y; std::getline(a, x) && std::getline(b, y);) {
        if (x != y) {
            ASSERT_EQ(x.substr(0, x.size() - 6), y.substr(0, y.size() - 6));
            EXPECT_EQ(x.substr(x.size() - 6), "     1");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, SampleReport,
                         testing::Values(Sample{"Energy15", "ru_RU", "Energy15.comma.txt"},
                                         Sample{"Energy15", "en_US", "Energy15.point.txt"},
                                         Sample{"Кофейня", "ru_RU", "Кофейня.comma.txt"},
                                         Sample{"Laptops", "en_US", "Laptops.point.txt"},
                                         Sample{"Laptops", "", "Laptops.point.txt"}));

TEST(SampleFiles, EveryAnswerFileIsTheCipherOfThePlainTextBesideIt) {
    int files = 0;
    for (const auto& group : fs::directory_iterator(fixtures::SourceDir() / "examples/Groups")) {
        for (const auto& entry : fs::directory_iterator(group)) {
            if (entry.path().extension() != ".txt") {
                continue;
            }
            // The plain text is kept as UTF-8 with LF; the file enciphers its Windows-1251 form with CR LF.
            std::string plain;
            std::istringstream lines(fixtures::ReadBytes(entry.path()));
            for (std::string line; std::getline(lines, line);) {
                plain += Utf8ToWindows1251(line) + "\r\n";
            }
            fs::path cry = entry.path();
            cry.replace_extension(".cry");
            const std::string letters = fixtures::ReadBytes(cry);
            EXPECT_EQ(Pc1Decipher(CipherKey().bytes(), letters, letters.size()), plain) << cry;
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace zevo
