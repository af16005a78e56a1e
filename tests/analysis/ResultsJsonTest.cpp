// The JSON form of the results against the text report of the same run: every number the report prints
// is the JSON value formatted by the report's own rule.
#include "analysis/ResultsJson.h"

#include <charconv>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

#include "analysis/AnalysisRun.h"
#include "analysis/GroupSource.h"
#include "analysis/ReportFrame.h"
#include "core/ReportFormat.h"
#include "core/Text.h"
#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

using Json = nlohmann::json;

const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

struct Sample {
    const char* group;
    const char* locale;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter in
// its output, so it must stay in the namespace of Sample.
void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.group << " under " << s.locale;
}

// The numbers of a report line, in order: an optional minus, digits, and decimals after a point or comma.
std::vector<std::string> NumbersOf(std::string_view text) {
    // Static, so the pattern is compiled once. A date such as 05.11.2012 comes apart into 05.11
    // and 2012, and a minus counts only when it touches the digits: "- 0,50" yields 0,50.
    static const std::regex number("-?[0-9]+([.,][0-9]+)?");
    std::vector<std::string> numbers;
    const std::string line(text);
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator();
         ++it) {
        numbers.push_back(it->str());
    }
    return numbers;
}

int DecimalsOf(const std::string& number) {
    const std::size_t separator = number.find_first_of(".,");
    // 0,579 has its separator at index 1 of 5 characters, which leaves 5 - 1 - 1 = 3 decimals.
    return separator == std::string::npos ? 0 : static_cast<int>(number.size() - separator - 1);
}

class JsonAgainstReport : public testing::TestWithParam<Sample> {
protected:
    // Runs one analysis and keeps both of its forms, the report lines and the JSON, for the test
    // body. A failed ASSERT here is fatal and GoogleTest then skips the body, so the tests may
    // rely on filled members.
    void SetUp() override {
        const Sample& s = GetParam();
        locale_ = CreateLocaleServices(s.locale, kWhen);
        LineBuffer buffer;
        LoadedGroup group;
        ASSERT_TRUE(LoadGroup(fixtures::SourceDir() / "examples/Groups" / PathFromUtf8(s.group), CipherKey(),
                              *locale_, buffer, group));
        Result<AnalysisResults> results =
            ComputeAnalysis(group.state, AnalysisInput{group.rows, group.groupCode, 1.96}, *locale_);
        ASSERT_TRUE(results);
        WriteReport(results.value(), *locale_, report_);
        text_ = ResultsToJson(results.value());
        json_ = Json::parse(text_);
        m_ = json_["experts"].size();
        n_ = json_["objects"].size();
    }

    // A JSON number as the report prints it: the decimal text JSON holds (the shortest that reads back as
    // the double) is read as an extended real and formatted with the report's rule.
    std::string Printed(double value, int decimals) const {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        EXPECT_EQ(error, std::errc());
        // The double nearest to 2.675 lies slightly below it. Reading the short decimal text again
        // as long double comes closer to 2.675 where that type is wider, which can matter when a
        // value sits on a rounding edge.
        const long double extended = std::strtold(std::string(buffer, end).c_str(), nullptr);
        std::string out;
        AppendFixed(out, extended, decimals, locale_->DecimalSeparator());
        return out;
    }

    // The line `offset` lines after the first line equal to `heading`.
    const std::string& LineAfter(std::string_view heading, std::size_t offset) const {
        for (std::size_t k = 0; k < report_.size(); ++k) {
            if (report_[k] == heading) {
                return report_[k + offset];
            }
        }
        // Not a fatal assertion, because those cannot be used in a function that returns a value.
        // The static empty string below keeps the returned reference valid.
        ADD_FAILURE() << "no line " << heading;
        static const std::string none;
        return none;
    }

    // `line` after its first `chars` characters (a row label).
    static std::string_view After(const std::string& line, std::size_t chars) {
        // Counts characters, not bytes, as Cyrillic letters take two bytes in UTF-8. The result is
        // a view into the line, which must outlive it.
        return std::string_view(line).substr(FirstChars(line, chars).size());
    }

    // The numbers of `line` from character `skip` on are `values` as the report prints them.
    void ExpectNumbers(const std::string& line, std::size_t skip, const std::vector<double>& values) const {
        // The label is skipped because an object's name may hold digits, which would count as
        // values. The size check is fatal, since the loop indexes both lists.
        const std::vector<std::string> numbers = NumbersOf(After(line, skip));
        ASSERT_EQ(numbers.size(), values.size()) << line;
        for (std::size_t k = 0; k < values.size(); ++k) {
            // The number of decimals is read off the printed text, so this compares digits and
            // separator, not the precision the report chose.
            EXPECT_EQ(numbers[k], Printed(values[k], DecimalsOf(numbers[k])))
                << "value " << k << " of " << line;
        }
    }

    static std::vector<double> Values(const Json& array) { return array.get<std::vector<double>>(); }
    static double Mean(const std::vector<double>& values) {
        double sum = 0;
        for (const double v : values) {
            sum += v;
        }
        return sum / static_cast<double>(values.size());
    }

    std::unique_ptr<LocaleServices> locale_;
    ReportLines report_;
    std::string text_;
    Json json_;
    std::size_t m_ = 0;
    std::size_t n_ = 0;
};

TEST_P(JsonAgainstReport, HeadsWithTheGroupTheExpertsAndTheObjects) {
    EXPECT_EQ(json_["format"], "zevo-pair-results/1");
    EXPECT_EQ(json_["group"], GetParam().group);
    EXPECT_EQ(json_["outlierFactor"], 1.96);
    EXPECT_TRUE(json_["version"].is_string());
    EXPECT_TRUE(text_.ends_with("}\n"));
    EXPECT_EQ(text_.find('\r'), std::string::npos);
    for (std::size_t e = 0; e < m_; ++e) {
        const Json& expert = json_["experts"][e];
        const std::string& line = report_[3 + e];
        EXPECT_NE(line.find(expert["name"].get<std::string>()), std::string::npos) << line;
        EXPECT_NE(line.find(expert["date"].get<std::string>()), std::string::npos) << line;
        // The code is the last number on the line; digits in the name or the date come before it.
        EXPECT_EQ(NumbersOf(line).back(), std::to_string(expert["code"].get<int>())) << line;
        EXPECT_EQ(expert["answers"].get<std::string>().size(), n_ * (n_ - 1) / 2);
    }
    for (std::size_t i = 0; i < n_; ++i) {
        EXPECT_TRUE(report_[5 + m_ + i].ends_with(" " + json_["objects"][i].get<std::string>()));
    }
}

TEST_P(JsonAgainstReport, ConcordanceAndScoreTable) {
    // The line also prints its range as [min=0 max=1], so 0 and 1 are expected after the
    // coefficient.
    ExpectNumbers(LineAfter("*******Коэффициент согласия мнений экспертов", 1), 0,
                  {json_["concordance"].get<double>(), 0, 1});
    const Json& s = json_["scores"];
    const std::string heading = "*******Оценка баллов, полученных объектами при парном сравнении";
    for (std::size_t i = 0; i < n_; ++i) {
        const std::string& line = LineAfter(heading, 9 + i);
        std::vector<double> values;
        for (std::size_t e = 0; e < m_; ++e) {
            values.push_back(s["points"][e][i].get<double>());
            // Each expert takes four characters after the label, three for the points and one for
            // the mark, so the second expert's mark is at 4*1 + 3 = 7.
            EXPECT_EQ(After(line, 10).at(4 * e + 3), s["outliers"][e][i].get<bool>() ? 'v' : ' ') << line;
        }
        // The keys stand in the order of the printed columns Sum, M, V% and SD.
        for (const char* key : {"totals", "means", "variationPercent", "sd"}) {
            values.push_back(s[key][i].get<double>());
        }
        ExpectNumbers(line, 10, values);
    }
    // The last row's column means are the means of the columns above.
    std::vector<double> triads = Values(s["circularTriads"]);
    for (const char* key : {"totals", "means", "variationPercent", "sd"}) {
        triads.push_back(Mean(Values(s[key])));
    }
    ExpectNumbers(LineAfter(heading, 10 + n_), 10, triads);
    std::vector<double> ranks = Values(s["ranks"]);
    ranks.push_back(Mean(ranks));
    ExpectNumbers(LineAfter(heading, 14 + n_), 4, ranks);
    std::vector<double> percent = Values(s["percent"]);
    percent.push_back(Mean(percent));
    ExpectNumbers(LineAfter(heading, 15 + n_), 4, percent);
    // Unlike the two rows above it, this one ends without a mean.
    ExpectNumbers(LineAfter(heading, 16 + n_), 4, Values(s["percentShare"]));
}

TEST_P(JsonAgainstReport, GuilfordRankingInPrintedOrder) {
    ASSERT_EQ(json_["guilford"].size(), n_);
    for (std::size_t k = 0; k < n_; ++k) {
        const Json& entry = json_["guilford"][k];
        const std::string& line = LineAfter("*******Ранжирование объектов по формуле Дж.Гилфорда", 1 + k);
        // Splits a line such as " 1   66,7 %  Alpha" at the percent sign, so digits in the name
        // stay out of the numbers. The name starts four characters further on.
        const std::size_t percent = line.find(" %  ");
        ASSERT_NE(percent, std::string::npos) << line;
        ExpectNumbers(line.substr(0, percent), 0, {static_cast<double>(k + 1), entry["score"].get<double>()});
        EXPECT_EQ(line.substr(percent + 4), json_["objects"][entry["object"].get<std::size_t>()]) << line;
    }
}

TEST_P(JsonAgainstReport, ShareMatrixIsPrintedTransposed) {
    const Json& shares = json_["shares"];
    for (std::size_t r = 0; r < n_; ++r) {
        EXPECT_TRUE(shares[r][r].is_null());
        const std::string& line = LineAfter("*******Вероятностная модель экспертных оценок", 3 + r);
        // Cells are ten characters wide, so row r has its xxxx 10*r characters after the label.
        EXPECT_EQ(After(line, 10).substr(10 * r, 10), "      xxxx") << line;
        std::vector<double> column;
        for (std::size_t c = 0; c < n_; ++c) {
            if (c != r) {
                column.push_back(shares[c][r].get<double>());
                // The two directions of a pair must add up to exactly 1.0; no tolerance is
                // allowed.
                EXPECT_EQ(shares[c][r].get<double>() + shares[r][c].get<double>(), 1.0);
            }
        }
        ExpectNumbers(line, 10, column);
    }
}

TEST_P(JsonAgainstReport, ProbabilisticImportanceAndCompetence) {
    const std::string model =
        "*******Расчет показателей относительной важности объектов по веpоятностной модели";
    const Json& p = json_["probabilistic"];
    ExpectNumbers(LineAfter(model, 2), 7, Values(p["means"]));
    ExpectNumbers(LineAfter(model, 3), 7, Values(p["relativeMeans"]));
    ExpectNumbers(LineAfter(model, 4), 7, Values(p["real"]));
    ExpectNumbers(LineAfter(model, 5), 7, Values(p["relativeWeights"]));

    // The printed row opens with the equal share 1/n, 0,33 for three objects, ahead of the
    // coefficients.
    std::vector<double> importance = {1.0 / static_cast<double>(n_)};
    for (const double k : Values(json_["importance"]["coefficients"])) {
        importance.push_back(k);
    }
    ExpectNumbers(LineAfter("*******Коэффициенты относительной важности объектов [Сумма = 1.00]", 2), 0,
                  importance);
    EXPECT_EQ(json_["importance"]["power"], 4);

    const std::string competence = "*******Оценка важности объектов с учетом компетентности экспертов";
    const Json& c = json_["competence"];
    // This is a sentence, not a table row: its only number is the equal competence 1/m, 0,50 for
    // two experts. The later offsets count from the same heading and run across the next one, so a
    // line added in between shifts them.
    ExpectNumbers(LineAfter(competence, 2), 0, {1.0 / static_cast<double>(m_)});
    ExpectNumbers(LineAfter(competence, 4), 0, Values(c["equalMeans"]));
    ExpectNumbers(LineAfter(competence, 11), 0, Values(c["weightedMeans"]));
    ExpectNumbers(LineAfter(competence, 14), 0, Values(c["competences"]));
}

// Energy15 runs under both locales, so the same values are checked with either decimal separator.
// The headings are looked up in Russian under both. Five tests over four samples make 20 runs,
// each with its own analysis.
INSTANTIATE_TEST_SUITE_P(Groups, JsonAgainstReport,
                         testing::Values(Sample{"Energy15", "ru_RU"}, Sample{"Energy15", "en_US"},
                                         Sample{"Кофейня", "ru_RU"}, Sample{"Laptops", "en_US"}));

} // namespace
} // namespace zevo
