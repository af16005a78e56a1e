#include "cli/ScaleCommand.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::WriteBytes;
using Json = nlohmann::json;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class ScaleCommand : public testing::Test {
protected:
    Outcome Run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunZevoPair(args, environment_, out, err);
        return {status, out.str(), err.str()};
    }

    CliEnvironment environment_{std::nullopt, "en_US",
                                std::chrono::system_clock::time_point(std::chrono::seconds(1797900000))};
    fixtures::TempDir dir_;
};

// For the complete samples scale --model bt and tm give the abilities and standard errors of report
// --statistics.
TEST_F(ScaleCommand, CompleteGroupsGiveTheFiguresOfTheStatistics) {
    for (const char* sample : {"Groups/Energy15", "Groups/Кофейня", "Groups/Laptops", "Data/Кофейня.cry"}) {
        const std::string path = PathUtf8(fixtures::SourceDir() / "examples" / PathFromUtf8(sample));
        const Outcome report = Run({"report", path, "--statistics", "--format", "json"});
        ASSERT_EQ(report.status, 0) << report.err;
        for (const auto& [model, key] :
             {std::pair{"bt", "bradleyTerry"}, std::pair{"tm", "thurstoneMosteller"}}) {
            const Outcome scale = Run({"scale", path, "--model", model, "--format", "json"});
            ASSERT_EQ(scale.status, 0) << scale.err;
            const Json expected = Json::parse(report.out)["statistics"][key];
            const Json fit = Json::parse(scale.out);
            ASSERT_EQ(fit["abilities"].size(), expected["abilities"].size()) << sample;
            for (std::size_t k = 0; k < fit["abilities"].size(); ++k) {
                EXPECT_NEAR(fit["abilities"][k].get<double>(), expected["abilities"][k].get<double>(), 1e-9)
                    << sample << " " << model;
                EXPECT_NEAR(fit["standardErrors"][k].get<double>(),
                            expected["standardErrors"][k].get<double>(), 1e-9)
                    << sample << " " << model;
            }
            EXPECT_EQ(fit["method"], expected["method"]) << sample << " " << model;
        }
    }
}

// One fit, two outputs: for the complete, tie-free samples scale --model bt gives the expert fit, the
// separation reliability and the rank intervals of report --statistics as well.
TEST_F(ScaleCommand, CompleteGroupsGiveTheStatisticsFiguresOverTheFit) {
    for (const char* sample : {"Energy15", "Кофейня", "Laptops"}) {
        const std::string path =
            PathUtf8(fixtures::SourceDir() / "examples" / "Groups" / PathFromUtf8(sample));
        const Outcome report = Run({"report", path, "--statistics", "--format", "json"});
        const Outcome scale = Run({"scale", path, "--model", "bt", "--format", "json"});
        ASSERT_EQ(report.status, 0) << report.err;
        ASSERT_EQ(scale.status, 0) << scale.err;
        const Json expected = Json::parse(report.out)["statistics"];
        const Json fit = Json::parse(scale.out);
        ASSERT_EQ(fit["expertFit"].size(), expected["expertFit"].size()) << sample;
        ASSERT_GE(fit["expertFit"].size(), 3u) << sample;
        for (std::size_t e = 0; e < fit["expertFit"].size(); ++e) {
            for (const char* key : {"infit", "outfit"}) {
                EXPECT_NEAR(fit["expertFit"][e][key].get<double>(),
                            expected["expertFit"][e][key].get<double>(), 1e-9)
                    << sample << " " << e << " " << key;
            }
            EXPECT_EQ(fit["expertFit"][e]["misfit"], expected["expertFit"][e]["misfit"])
                << sample << " " << e;
        }
        for (const char* key : {"ssr", "separation"}) {
            EXPECT_NEAR(fit["reliability"][key].get<double>(), expected["reliability"][key].get<double>(),
                        1e-9)
                << sample << " " << key;
        }
        EXPECT_EQ(fit["differences"]["rankIntervals"], expected["differences"]["rankIntervals"]) << sample;
        EXPECT_EQ(fit["differences"]["alpha"], expected["differences"]["alpha"]) << sample;
        const Json& significant = expected["differences"]["significant"];
        for (std::size_t i = 0; i < significant.size(); ++i) {
            Json ahead = Json::array();
            for (std::size_t j = 0; j < significant.size(); ++j) {
                if (significant[i][j] == 1) {
                    ahead.push_back(j);
                }
            }
            EXPECT_EQ(fit["differences"]["surelyAhead"][i], ahead) << sample << " " << i;
        }
    }
}

// A CSV with a tie and a pair left out: import writes answer files of the extended form, report
// refuses them by name, scale reads the folder as it reads the CSV.
TEST_F(ScaleCommand, ExtendedAnswerFilesGoToScaleNotToReport) {
    const fs::path csv = dir_ / "j.csv";
    WriteBytes(csv, "expert,code,date,first,second,winner\n"
                    "Ann,,,A,B,A\nAnn,,,A,C,=\nAnn,,,B,C,C\n"
                    "Bob,,,A,B,B\nBob,,,B,C,B\n"
                    "Cid,,,A,B,=\nCid,,,A,C,C\nCid,,,B,C,C\n");
    const fs::path group = dir_ / "G";
    ASSERT_EQ(Run({"import", PathUtf8(csv), "--output-dir", PathUtf8(group)}).status, 0);
    const Outcome report = Run({"report", PathUtf8(group)});
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.err,
              "zevo-pair: " + DisplayPath(group / "AnnPair.cry") +
                  ": the answers hold ties (\"=\") or pairs not asked (\"-\"), line 6 \"judgements: "
                  "2\"; this analysis needs every pair answered with 0 or 1. Use zevo-pair scale for "
                  "such judgements.\n");
    const Outcome fromCsv = Run({"scale", PathUtf8(csv), "--format", "json"});
    const Outcome fromFolder = Run({"scale", PathUtf8(group / "BobPair.cry"), "--format", "json"});
    ASSERT_EQ(fromCsv.status, 0) << fromCsv.err;
    ASSERT_EQ(fromFolder.status, 0) << fromFolder.err;
    EXPECT_EQ(fromFolder.out, fromCsv.out);
    EXPECT_EQ(Json::parse(fromCsv.out)["model"], "davidson");

    // --output writes the same bytes; CSV and text are views of the same fit.
    const fs::path out = dir_ / "scale.json";
    ASSERT_EQ(Run({"scale", PathUtf8(csv), "--format", "json", "--output", PathUtf8(out)}).status, 0);
    EXPECT_EQ(ReadBytes(out), fromCsv.out);
    const Outcome table = Run({"scale", PathUtf8(csv), "--format", "csv"});
    EXPECT_TRUE(table.out.starts_with(
        "\xEF\xBB\xBF"
        "index,name,ability,standard_error,worth,judgements,rank_best,rank_worst,surely_ahead\r\n1,A,0,0,"));
    // Export writes the ties as "=" and leaves out the pairs not judged, experts in the folder's order.
    const fs::path exported = dir_ / "back.csv";
    const Outcome back = Run({"export", PathUtf8(group), "--output", PathUtf8(exported)});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReadBytes(exported), "\xEF\xBB\xBF"
                                   "expert,code,date,first,second,winner\r\n"
                                   "Ann,1,,A,B,A\r\nAnn,1,,A,C,=\r\nAnn,1,,B,C,C\r\n"
                                   "Bob,1,,A,B,B\r\nBob,1,,B,C,B\r\n"
                                   "Cid,1,,A,B,=\r\nCid,1,,A,C,C\r\nCid,1,,B,C,C\r\n");
    // And in the dialect of a Russian spreadsheet.
    ASSERT_EQ(Run({"export", PathUtf8(group), "--output", PathUtf8(exported), "--separator", ";",
                   "--encoding", "windows-1251"})
                  .status,
              0);
    EXPECT_TRUE(ReadBytes(exported).starts_with(
        "expert;code;date;first;second;winner\r\nAnn;1;;A;B;A\r\nAnn;1;;A;C;=\r\n"));
    const Outcome text = Run({"scale", PathUtf8(csv)});
    EXPECT_NE(text.out.find("Модель: Дэвидсона"), std::string::npos);
}

TEST_F(ScaleCommand, UsageErrorsAndRefusals) {
    const fs::path csv = dir_ / "j.csv";
    WriteBytes(csv, "expert,code,date,first,second,winner\nAnn,,,A,B,A\nBob,,,A,B,B\n");
    EXPECT_EQ(Run({"scale", PathUtf8(csv), "--model", "rasch"}).status, 2);
    EXPECT_EQ(Run({"scale", PathUtf8(csv), "--format", "xlsx"}).status, 2);
    const Outcome davidson =
        Run({"scale", PathUtf8(csv), "--model", "davidson", "--output", PathUtf8(dir_ / "o")});
    EXPECT_EQ(davidson.status, 1);
    EXPECT_NE(davidson.err.find("--model davidson needs ties"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "o"));
    EXPECT_EQ(Run({"scale", PathUtf8(csv), "--output", PathUtf8(csv)}).status, 1);
    EXPECT_EQ(ReadBytes(csv), "expert,code,date,first,second,winner\nAnn,,,A,B,A\nBob,,,A,B,B\n");
}

// Sixteen experts are beyond report but within export and scale, and --output may not name one of them.
TEST_F(ScaleCommand, ExportAndScaleReadMoreThanFifteenExpertsAndSpareTheirFiles) {
    std::string rows = "expert,code,date,first,second,winner\n";
    for (int e = 1; e <= 16; ++e) {
        rows += "E" + std::to_string(e) + ",,,A,B," + (e % 3 == 0 ? "B" : "A") + "\n";
    }
    const fs::path csv = dir_ / "j.csv";
    WriteBytes(csv, rows);
    const fs::path group = dir_ / "G";
    ASSERT_EQ(Run({"import", PathUtf8(csv), "--output-dir", PathUtf8(group)}).status, 0);
    EXPECT_EQ(Run({"report", PathUtf8(group)}).status, 1);
    const Outcome scale = Run({"scale", PathUtf8(group), "--format", "json"});
    ASSERT_EQ(scale.status, 0) << scale.err;
    EXPECT_EQ(Json::parse(scale.out)["design"]["experts"], 16);
    const std::string before = ReadBytes(group / "E9Pair.cry");
    for (const char* command : {"export", "scale"}) {
        EXPECT_EQ(Run({command, PathUtf8(group), "--output", PathUtf8(group / "E9Pair.cry")}).status, 1)
            << command;
        EXPECT_EQ(ReadBytes(group / "E9Pair.cry"), before) << command;
    }
}

} // namespace
} // namespace zevo
