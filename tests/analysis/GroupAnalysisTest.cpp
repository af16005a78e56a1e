/*
 * Checks the path from a group on disk to its analysis results. The fixture writes three encrypted
 * answer files into a temporary folder, and AnalyseGroupAt is then given that folder, a file in it
 * or a group data file packed from it. The tests compare the results across these entrances,
 * follow the options into the run and check that refusals name the path. Reports and JSON serve as
 * whole-result comparisons.
 */
#include "analysis/GroupAnalysis.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "analysis/ReportFrame.h"
#include "analysis/ResultsJson.h"
#include "core/LocaleServices.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"
#include "files/LineBuffer.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::AnswerFile;
using fixtures::WriteAnswerFile;

const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

// The test framework builds a new fixture for each test, so files that one test adds to the folder
// are not seen by the others.
class AnalyseGroupAtTest : public testing::Test {
protected:
    AnalyseGroupAtTest() : locale_(CreateLocaleServices("ru_RU", kWhen)) {
        // The folder's name matters: the tests expect it back as the group code.
        folder_ = dir_ / "G7";
        fs::create_directories(folder_);
        // Four objects make 4 * 3 / 2 = 6 pairs, hence the six characters in each answer.
        const std::vector<std::string> objects = {"Альфа", "Beta", "Gamma", "Delta"};
        WriteAnswerFile(folder_ / "aPair.cry", AnswerFile("Иванов", objects, "111111"));
        WriteAnswerFile(folder_ / "bPair.cry", AnswerFile("Petrov", objects, "110100"));
        WriteAnswerFile(folder_ / "cPair.cry", AnswerFile("Sidorov", objects, "011011"));
    }

    Result<GroupAnalysis> Analyse(const fs::path& path, const AnalysisOptions& options = {}) {
        return AnalyseGroupAt(path, options, CipherKey(), *locale_);
    }
    // Renders the results to plain lines, so that two analyses can be compared in everything the
    // report shows.
    std::vector<std::string> Report(const AnalysisResults& results) {
        ReportLines report;
        WriteReport(results, *locale_, report);
        return {report.Lines().begin(), report.Lines().end()};
    }

    fixtures::TempDir dir_;
    fs::path folder_;
    std::unique_ptr<LocaleServices> locale_;
};

// The three ways to name a group reach the same analysis: the folder, an answer file in it, and the
// group data file packed from it (which keeps no codes, so its experts' codes are all 1).
TEST_F(AnalyseGroupAtTest, AFolderAnAnswerFileAndAGroupDataFileGiveTheSameAnalysis) {
    const Result<GroupAnalysis> byFolder = Analyse(folder_);
    ASSERT_TRUE(byFolder) << byFolder.error().message;
    EXPECT_EQ(byFolder->group.groupCode, "G7");
    EXPECT_EQ(byFolder->group.rows.size(), 3u);
    EXPECT_EQ(byFolder->group.state.n, 4);
    // The expert from aPair.cry is expected first, so the order of the rows is part of what is
    // checked.
    EXPECT_EQ(byFolder->results.group.experts[0].name, "Иванов");

    const Result<GroupAnalysis> byFile = Analyse(folder_ / "bPair.cry");
    ASSERT_TRUE(byFile) << byFile.error().message;
    EXPECT_EQ(Report(byFile->results), Report(byFolder->results));

    // The data file bears the folder's name, because the group code is expected to come out as G7
    // here as well.
    const fs::path data = dir_ / "G7.cry";
    LineBuffer buffer;
    ASSERT_TRUE(SaveGroupDataFile(buffer, data, CipherKey(), byFolder->group.rows,
                                  std::span(byFolder->group.state.ObjectNames).first(4)));
    const Result<GroupAnalysis> byData = Analyse(data);
    ASSERT_TRUE(byData) << byData.error().message;
    EXPECT_EQ(byData->group.groupCode, "G7");
    // Scores, concordance and names are compared instead of whole reports, since the report lists
    // the experts' codes and those differ here.
    EXPECT_EQ(byData->results.scores.points, byFolder->results.scores.points);
    EXPECT_EQ(byData->results.concordance.W, byFolder->results.concordance.W);
    EXPECT_EQ(byData->results.group.objectNames, byFolder->results.group.objectNames);
}

TEST_F(AnalyseGroupAtTest, TheOptionsReachTheRun) {
    const Result<GroupAnalysis> plain = Analyse(folder_);
    ASSERT_TRUE(plain);
    // Without options the run uses the default outlier factor and leaves the statistics out, so
    // the values asked for below are distinguishable from the defaults.
    EXPECT_EQ(plain->results.group.outlierFactor, DefaultOutlierFactor);
    EXPECT_FALSE(plain->results.statistics.has_value());

    EntropyBaselineCache cache;
    const Result<GroupAnalysis> asked = Analyse(folder_, {1.5, true, &cache});
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->results.group.outlierFactor, 1.5);
    ASSERT_TRUE(asked->results.statistics.has_value());
    // The cached baseline is the one a run without a cache simulates.
    const Result<GroupAnalysis> uncached = Analyse(folder_, {1.5, true, nullptr});
    ASSERT_TRUE(uncached);
    // Comparing the JSON covers the complete exported results, so a cache that altered any
    // exported figure would show up.
    EXPECT_EQ(ResultsToJson(asked->results), ResultsToJson(uncached->results));
}

// Whatever stops the analysis, the message says which path it is about.
TEST_F(AnalyseGroupAtTest, ARefusalNamesThePath) {
    // Adds a fourth expert whose answer is one character short of 6; the folder now fails as a
    // whole, and the message must give both the path and the expert.
    WriteAnswerFile(folder_ / "dPair.cry", AnswerFile("Short", {"A", "B", "C", "D"}, "11111"));
    struct Case {
        fs::path path;
        std::string message;
    };
    for (const Case& c : {Case{dir_ / "missing", DisplayPath(dir_ / "missing") + ": no such file or folder."},
                          Case{folder_, DisplayPath(folder_) +
                                            ": Expert 4 (Short): the answer has 5 characters, but the group "
                                            "needs 6."}}) {
        const Result<GroupAnalysis> refused = Analyse(c.path);
        // The error may be read only after a refusal is certain, so this check ends the test if
        // the analysis succeeded.
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, c.message);
    }
}

} // namespace
} // namespace zevo
