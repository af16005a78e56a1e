// The "statistics" member of the JSON results, and the significance section after the text report.
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/AnalysisRun.h"
#include "analysis/GroupSource.h"
#include "analysis/ReportFrame.h"
#include "analysis/ResultsJson.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

using Json = nlohmann::ordered_json;

// The instant is fixed so that the reports of one test cannot differ by their date and time;
// TheSectionFollowsTheUnchangedReport compares two of them line by line.
const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

// A run over answer strings (objects "O1", "O2", ...), with or without the significance step.
AnalysisResults Analyse(int32_t n, const std::vector<std::string>& answers, bool statistics,
                        const LocaleServices& locale) {
    AnalysisState state;
    state.m = static_cast<int32_t>(answers.size());
    state.n = n;
    // One answer per pair of objects, so each answer string must be this long: n = 4 gives 4 * 3 /
    // 2 = 6, as in "111111", and n = 3 gives 3, as in "101".
    state.L = n * (n - 1) / 2;
    std::vector<ExpertRow> rows;
    for (int32_t k = 0; k < n; ++k) {
        SetObjectName(state, k, "O" + std::to_string(k + 1));
    }
    for (const std::string& a : answers) {
        // The size is read before the row is added, so the first expert becomes "E1".
        rows.push_back(ExpertRow{"E" + std::to_string(rows.size() + 1), 1, "05.11.2012", a});
    }
    AnalysisInput input{rows, "G", 1.96};
    input.statistics = statistics;
    Result<AnalysisResults> results = ComputeAnalysis(state, input, locale);
    EXPECT_TRUE(results);
    return std::move(results).value();
}

// The keys come in the order of the document because Json is ordered_json. The default
// nlohmann::json sorts its keys, and the order checks below would then compare alphabetical lists.
std::vector<std::string> KeysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

class StatisticsJson : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees locale services used by
    // another.
    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices("ru_RU", kWhen);
};

TEST_F(StatisticsJson, HasTheMembersInTheirOrder) {
    LineBuffer buffer;
    LoadedGroup group;
    ASSERT_TRUE(
        LoadGroup(fixtures::SourceDir() / "examples/Groups/Laptops", CipherKey(), *locale_, buffer, group));
    AnalysisInput input{group.rows, group.groupCode, 1.96};
    input.statistics = true;
    const Result<AnalysisResults> results = ComputeAnalysis(group.state, input, *locale_);
    ASSERT_TRUE(results);
    const Json json = Json::parse(ResultsToJson(results.value()));
    const Json& s = json.at("statistics");
    // The member comes last, so adding it moves none of the others.
    EXPECT_EQ(KeysOf(json).back(), "statistics");
    EXPECT_EQ(KeysOf(s),
              (std::vector<std::string>{"consistency", "agreement", "rankConcordance", "entropyBaseline",
                                        "bradleyTerry", "thurstoneMosteller", "expertFit", "reliability",
                                        "differences", "transitivity", "positionBias"}));
    ASSERT_EQ(s["consistency"].size(), 6u);
    EXPECT_EQ(KeysOf(s["consistency"][0]),
              (std::vector<std::string>{"circularTriads", "maximum", "zeta", "pValue", "method"}));
    // With an odd number of objects the most circular triads possible is (n^3 - n) / 24, so the
    // five laptops give (125 - 5) / 24 = 5.
    EXPECT_EQ(s["consistency"][0]["maximum"], 5);
    EXPECT_EQ(s["consistency"][0]["method"], "exact");
    EXPECT_EQ(KeysOf(s["agreement"]),
              (std::vector<std::string>{"sigma", "u", "minimum", "chiSquare", "df", "pValue"}));
    EXPECT_EQ(KeysOf(s["rankConcordance"]), (std::vector<std::string>{"w", "chiSquare", "df", "pValue"}));
    // One less than the number of objects: 5 - 1 = 4.
    EXPECT_EQ(s["rankConcordance"]["df"], 4);
    EXPECT_EQ(KeysOf(s["entropyBaseline"]),
              (std::vector<std::string>{"samples", "mean", "quantile95", "pValue"}));
    EXPECT_EQ(s["entropyBaseline"]["samples"], 20000);

    const Json& bt = s["bradleyTerry"];
    EXPECT_EQ(KeysOf(bt), (std::vector<std::string>{"method", "abilities", "standardErrors", "deviance", "df",
                                                    "pValue", "worths", "winProbabilities"}));
    EXPECT_EQ(bt["method"], "bias-reduced");
    // Abilities are measured from the first object, whose own is fixed at 0 and so has no error
    // either.
    EXPECT_EQ(bt["abilities"][0], 0.0);
    EXPECT_EQ(bt["standardErrors"][0], 0.0);
    EXPECT_NEAR(bt["worths"][3].get<double>(), 0.484, 5e-4);
    // Five objects make 10 pairs, and the fit uses up 4 free abilities, the first being fixed: 10
    // - 4 = 6.
    EXPECT_EQ(bt["df"], 6);
    ASSERT_EQ(bt["winProbabilities"].size(), 5u);
    // An object is never compared with itself, so the diagonal holds null and not 0 or 0.5.
    EXPECT_TRUE(bt["winProbabilities"][2][2].is_null());
    EXPECT_NEAR(bt["winProbabilities"][0][1].get<double>() + bt["winProbabilities"][1][0].get<double>(), 1,
                1e-12);
    const Json& tm = s["thurstoneMosteller"];
    // This model has the same members as bradleyTerry up to the p-value, but no worths and no
    // winProbabilities.
    EXPECT_EQ(KeysOf(tm), (std::vector<std::string>{"method", "abilities", "standardErrors", "deviance", "df",
                                                    "pValue"}));
    EXPECT_EQ(tm["method"], "bias-reduced");
}

TEST_F(StatisticsJson, AbsentFiguresAreNull) {
    // One expert on two objects: no u, no consistency p-value, no fit test.
    const Json one = Json::parse(ResultsToJson(Analyse(2, {"1"}, true, *locale_)))["statistics"];
    // The object is const for a reason: operator[] on a non-const Json inserts a null under a
    // missing key, and is_null() would then pass for a member that was never written.
    EXPECT_TRUE(one["agreement"]["u"].is_null());
    EXPECT_TRUE(one["agreement"]["minimum"].is_null());
    EXPECT_TRUE(one["agreement"]["chiSquare"].is_null());
    EXPECT_TRUE(one["agreement"]["df"].is_null());
    EXPECT_TRUE(one["agreement"]["pValue"].is_null());
    // sigma counts agreeing pairs of experts. One expert makes no pair, so the sum is a true 0,
    // while u would divide by the number of pairs and has no value.
    EXPECT_EQ(one["agreement"]["sigma"], 0);
    EXPECT_TRUE(one["consistency"][0]["zeta"].is_null());
    EXPECT_TRUE(one["consistency"][0]["pValue"].is_null());
    EXPECT_TRUE(one["consistency"][0]["method"].is_null());
    EXPECT_TRUE(one["bradleyTerry"]["deviance"].is_null());
    EXPECT_TRUE(one["bradleyTerry"]["pValue"].is_null());
    // One pair less one free ability leaves 0 degrees of freedom, hence no deviance and no p-value
    // above.
    EXPECT_EQ(one["bradleyTerry"]["df"], 0);
    EXPECT_TRUE(one["thurstoneMosteller"]["deviance"].is_null());

    // Two experts: u without its test. Every answer a cycle: no W.
    const Json two = Json::parse(ResultsToJson(Analyse(3, {"101", "101"}, true, *locale_)))["statistics"];
    // Both experts agree on all 3 pairs, so sigma is 3 and u = 2 * 3 / (1 * 3) - 1 = 1.
    EXPECT_EQ(two["agreement"]["u"], 1.0);
    EXPECT_TRUE(two["agreement"]["chiSquare"].is_null());
    // In a cycle of three each object wins once. All ranks tie, and a concordance of ranks has
    // nothing to measure.
    EXPECT_TRUE(two["rankConcordance"]["w"].is_null());
    EXPECT_TRUE(two["rankConcordance"]["df"].is_null());
    EXPECT_TRUE(two["rankConcordance"]["pValue"].is_null());
    EXPECT_EQ(two["consistency"][1]["circularTriads"], 1);
    // Each object both wins and loses here, so the likelihood has a finite maximum. The Laptops
    // group above gets "bias-reduced" instead.
    EXPECT_EQ(two["bradleyTerry"]["method"], "maximum-likelihood");
}

// Without the step the key itself is absent, unlike a figure that could not be computed, which is
// present as null.
TEST_F(StatisticsJson, IsLeftOutUnlessAskedFor) {
    const AnalysisResults plain = Analyse(4, {"111111", "110100"}, false, *locale_);
    EXPECT_FALSE(plain.statistics);
    EXPECT_FALSE(Json::parse(ResultsToJson(plain)).contains("statistics"));
}

TEST_F(StatisticsJson, TheSectionFollowsTheUnchangedReport) {
    const std::vector<std::string> answers = {"111111", "110100", "011011"};
    ReportLines plain;
    ReportLines withStatistics;
    WriteReport(Analyse(4, answers, false, *locale_), *locale_, plain);
    WriteReport(Analyse(4, answers, true, *locale_), *locale_, withStatistics);
    // This must stop the test, since the lines below index withStatistics by the positions of
    // plain. More than two extra lines means the blank line, the heading and at least one line of
    // content.
    ASSERT_GT(withStatistics.size(), plain.size() + 2);
    for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(withStatistics[k], plain[k]) << k;
    }
    EXPECT_EQ(withStatistics[plain.size()], "");
    EXPECT_EQ(withStatistics[plain.size() + 1], "*******Проверка значимости");
}

} // namespace
} // namespace zevo
