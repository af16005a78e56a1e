/*
 * Runs the whole analysis on small groups held in memory and checks the report text and the state
 * it leaves behind. The fixture keeps the rows, the state and the report as members: Load fills
 * the first two, Run analyses them into the third, and a test may repeat either step. The tests
 * cover the opening frame, the section headings, refusals, repeated runs and control characters in
 * text fields.
 */
#include "analysis/AnalysisRun.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace zevo {
namespace {

// A fixed clock keeps the date in the report the same from run to run, so that whole reports can
// be compared.
const auto kWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

class AnalysisRunTest : public testing::Test {
protected:
    // Derives m, n and L from the arguments, so a group starts out consistent: 3 objects give L =
    // 3, and each answer then needs 3 characters. Tests that want a mismatch spoil a copy
    // afterwards or pass answers that do not fit.
    void Load(std::vector<ExpertRow> rows, std::vector<std::string> objects) {
        rows_ = std::move(rows);
        state_.m = static_cast<int32_t>(rows_.size());
        state_.n = static_cast<int32_t>(objects.size());
        state_.L = state_.n * (state_.n - 1) / 2;
        for (int32_t k = 0; k < state_.n; ++k) {
            SetObjectName(state_, k, objects[static_cast<std::size_t>(k)]);
        }
    }
    Status Run(std::string_view code = "G7", double outlier = 1.96) {
        return RunAnalysis(state_, AnalysisInput{rows_, code, outlier}, *locale_, report_);
    }

    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices("ru_RU", kWhen);
    AnalysisState state_;
    std::vector<ExpertRow> rows_;
    ReportLines report_;
};

TEST_F(AnalysisRunTest, FrameListsGroupExpertsAndObjects) {
    // The second name is longer than its column, which shows that a long name pushes the rest of
    // the line to the right instead of being cut.
    Load({{"Иванов И.И.", 17, "05.11.2012", "111"}, {"A name longer than twenty", 3, "2012-11-05", "101"}},
         {"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(Run());
    const std::vector<std::string> expected = {
        "       Анализ парных сравнений для группы: G7  Дата: " + locale_->CurrentDateTime(),
        "",
        "               Эксперты  Дата оценки    Код",
        " 1.          Иванов И.И.  05.11.2012     17",
        " 2. A name longer than twenty  2012-11-05      3",
        "",
        "    Оцениваемые объекты",
        " 1.                Alpha",
        " 2.                 Beta",
        " 3.                Gamma",
    };
    // Stops the test before the loop could index past the end of a short report. Lines after the
    // frame are not compared here.
    ASSERT_GE(report_.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(report_[k], expected[k]) << "line " << k;
    }
    EXPECT_EQ(state_.groupCode, "G7");
}

TEST_F(AnalysisRunTest, EverySectionOpensWithOneEmptyLineAndItsHeading) {
    Load({{"A", 1, "d", "111"}, {"B", 2, "d", "101"}}, {"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(Run());
    const std::vector<std::string> headings = {
        "*******Коэффициент согласия мнений экспертов",
        "*******Оценка баллов, полученных объектами при парном сравнении",
        "*******Ранжирование объектов по формуле Дж.Гилфорда",
        "*******Вероятностная модель экспертных оценок",
        "*******Расчет показателей относительной важности объектов по веpоятностной модели",
        "*******Коэффициенты относительной важности объектов [Сумма = 1.00]",
        "*******Оценка важности объектов с учетом компетентности экспертов",
        "*******Относительные показатели компетентностей экспертов",
    };
    std::vector<std::string> found;
    for (std::size_t k = 0; k < report_.size(); ++k) {
        if (report_[k].starts_with("*******")) {
            // The size is read after the push, so 8 means that the current line is the eighth
            // heading.
            found.push_back(report_[k]);
            // The competence section's inner heading follows a line holding one space.
            EXPECT_EQ(report_[k - 1], found.size() == 8 ? " " : "") << report_[k];
        }
    }
    EXPECT_EQ(found, headings);
    // The separating empty line belongs to the start of a section, so none may trail at the end of
    // the report.
    EXPECT_NE(report_.Lines().back(), "");
}

// A first successful run leaves a group code, pair counts and a report; each refused run must then
// keep them. That requires the checks to finish before anything is written.
TEST_F(AnalysisRunTest, ARefusedGroupChangesNeitherStateNorReport) {
    Load({{"A", 1, "d", "111"}, {"B", 2, "d", "101"}}, {"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(Run("First"));
    const ReportLines before = report_;
    const auto pairCounts = state_.PairCountMatrix;

    struct Case {
        const char* what;
        std::function<void(AnalysisState&, std::vector<ExpertRow>&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"one character short", [](auto&, auto& rows) { rows[1].answers = "10"; },
         "Expert 2 (B): the answer has 2 characters, but the group needs 3."},
        {"one character long", [](auto&, auto& rows) { rows[0].answers = "1111"; },
         "Expert 1 (A): the answer has 4 characters, but the group needs 3."},
        {"L that does not fit n",
         [](auto& s, auto& rows) {
             // Both answers get four characters to match the wrong L. Otherwise the answer length
             // would be refused first and the mismatch between L and n would not be reached.
             s.L = 4;
             rows[0].answers = rows[1].answers = "0000";
         },
         "The answer length 4 does not fit 3 objects, which make 3 pairs."},
        {"no experts", [](auto& s, auto&) { s.m = 0; },
         "There is no group to analyse: no experts are loaded."},
        {"one object",
         [](auto& s, auto&) {
             // L = 1 * 0 / 2 = 0 agrees with n, so the number of objects is the fault. The answers
             // still have three characters, which shows that this check comes before the one on
             // answer lengths.
             s.n = 1;
             s.L = 0;
         },
         "The analysis needs 2 to 15 objects; the group has 1."},
    };
    for (const Case& c : cases) {
        // Fresh copies keep one case's damage out of the next; the report is shared on purpose, as
        // it must come through all of them unchanged.
        AnalysisState state = state_;
        std::vector<ExpertRow> rows = rows_;
        c.spoil(state, rows);
        // Taken after the spoiling, so the comparison below shows what the run itself changed.
        const AnalysisState spoiled = state;
        const Status status = RunAnalysis(state, AnalysisInput{rows, "Second", 1.5}, *locale_, report_);
        ASSERT_FALSE(status) << c.what;
        EXPECT_EQ(status.error().message, c.message);
        EXPECT_EQ(report_, before) << c.what;
        EXPECT_EQ(state.groupCode, "First") << c.what;
        EXPECT_EQ(state.PairCountMatrix, spoiled.PairCountMatrix) << c.what;
    }
    EXPECT_EQ(state_.PairCountMatrix, pairCounts);
}

// The second run goes into the same report object, so equality also proves that old lines are
// replaced and not added to.
TEST_F(AnalysisRunTest, RunsAgainToTheSameReportAndTakesANewGroupName) {
    Load({{"A", 1, "d", "110"}, {"B", 2, "d", "011"}, {"C", 3, "d", "100"}}, {"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(Run());
    const ReportLines first = report_;
    ASSERT_TRUE(Run());
    EXPECT_EQ(report_, first);
    ASSERT_TRUE(Run("Renamed"));
    EXPECT_EQ(report_[0],
              "       Анализ парных сравнений для группы: Renamed  Дата: " + locale_->CurrentDateTime());
    EXPECT_EQ(state_.groupCode, "Renamed");
}

TEST_F(AnalysisRunTest, ControlCharactersOfEveryTextFieldShowAsQuestionMarks) {
    // ESC sequences, line breaks and a C1 control in the expert names, dates, object names and the group
    // code give the report of the same texts with "?" in their place: the same lines, none broken.
    const std::string esc = "\x1b]0;title\x07";
    // Replacement goes by character, not by byte: CR LF becomes two question marks, while the C1
    // control in the third object name takes two bytes in UTF-8 and becomes one.
    Load({{"Iva" + esc + "nov", 1, "05.11\n2012", "110"}, {"B\r\nB", 2, "\x1b[2J", "011"}},
         {"Al\npha", "\x1b[31mBeta", "Gam\u009bma"});
    ASSERT_TRUE(Run("G\n7\x1b"));
    // A copy is needed because the next run overwrites report_.
    const ReportLines dirty = report_;
    Load({{"Iva?]0;title?nov", 1, "05.11?2012", "110"}, {"B??B", 2, "?[2J", "011"}},
         {"Al?pha", "?[31mBeta", "Gam?ma"});
    ASSERT_TRUE(Run("G?7?"));
    EXPECT_EQ(dirty, report_);
    for (const std::string& line : dirty.Lines()) {
        for (const char c : line) {
            // The cast matters where char is signed: the bytes of Cyrillic letters would be
            // negative and fail the comparison.
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
        }
    }
    EXPECT_EQ(dirty[0],
              "       Анализ парных сравнений для группы: G?7?  Дата: " + locale_->CurrentDateTime());
}

} // namespace
} // namespace zevo
