// Whether experts favoured the left side, from the form numbers the questionnaire writes into line 5.
#include <gtest/gtest.h>

#include "analysis/AnalysisRun.h"
#include "analysis/GroupAnalysis.h"
#include "analysis/GroupSource.h"
#include "files/AnswerFileWriter.h"
#include "files/GroupDataFile.h"
#include "files/QuestionOrder.h"
#include "fixtures/GroupFixtures.h"
#include "statistics/PositionBias.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// Five objects make 5*4/2 = 10 pairs, hence ten questions per expert. The shares and p-values
// expected below depend on that count, and the object list must keep as many names.
constexpr int32_t kObjects = 5;

// The answer string of an expert shown `questions` who takes the left object when `left(k)` for the
// k-th question asked.
template <typename Left> std::string Answers(const std::vector<Question>& questions, Left left) {
    std::string answers(static_cast<std::size_t>(PairCount(kObjects)), '0');
    for (std::size_t k = 0; k < questions.size(); ++k) {
        // A digit 1 stands for the pair's first object. Unswapped, that object is on the left, so
        // taking the left gives 1; swapped, the left one is the second object, so taking it gives
        // 0. The digit goes to the pair's own index, since the questions come in random order
        // while the answer string is in pair order.
        const bool first = left(k) != questions[k].swapped;
        answers[static_cast<std::size_t>(questions[k].pair)] = first ? '1' : '0';
    }
    return answers;
}

struct Expert {
    const char* name;
    std::string questionOrder;
    std::string answers;
};

TEST(PositionBias, ComesFromTheSeedsOfTheFormNumbersAndIsAbsentWithout) {
    const fixtures::TempDir temp;
    const fs::path folder = temp / "G";
    fs::create_directories(folder);
    const uint32_t seed = 4711;
    const std::vector<Question> questions = RandomQuestionOrder(kObjects, seed);
    const std::string number = FormatFormNumber({kObjects, seed});
    std::string mistyped = number;
    // Puts a different character in the last place whatever stood there, so the number cannot
    // equal the real one by chance.
    mistyped.back() = mistyped.back() == '0' ? '1' : '0';
    const Expert experts[] = {
        {"A always left", number, Answers(questions, [](std::size_t) { return true; })},
        {"B left 3 of 10", number, Answers(questions, [](std::size_t k) { return k < 3; })},
        {"C no form", "", Answers(questions, [](std::size_t) { return true; })},
        {"D wrong count", FormatFormNumber({kObjects + 1, seed}),
         Answers(questions, [](std::size_t) { return true; })},
        {"E mistyped", mistyped, Answers(questions, [](std::size_t) { return true; })},
    };
    const std::vector<std::string> objects = {"O1", "O2", "O3", "O4", "O5"};
    LineBuffer buffer;
    for (const Expert& e : experts) {
        const AnswerFileContents contents{ExpertRow{e.name, 1, "05.11.2012", e.answers}, objects,
                                          "Анкета эксперта", e.questionOrder};
        ASSERT_TRUE(SaveAnswerFile(buffer, folder / AnswerFileName(e.name), CipherKey(), contents));
    }
    const auto locale = CreateLocaleServices("en_US");
    // Through the one entry point, as the command line and the batch open a group.
    const Result<GroupAnalysis> analysis = AnalyseGroupAt(
        folder, AnalysisOptions{.outlierFactor = 1.96, .statistics = true}, CipherKey(), *locale);
    ASSERT_TRUE(analysis);
    const LoadedGroup& group = analysis->group;
    const auto& bias = analysis->results.statistics->positionBias;
    // An expert without a usable form number still takes a place, as an empty entry, so the
    // indexes below match the experts A to E.
    ASSERT_EQ(bias.size(), 5u);
    ASSERT_TRUE(bias[0]);
    EXPECT_DOUBLE_EQ(bias[0]->leftShare, 1.0);
    // Ten of ten on one side has probability 1/1024, doubled for the opposite extreme.
    EXPECT_DOUBLE_EQ(bias[0]->pValue, 2.0 / 1024); // R: binom.test(10, 10)
    ASSERT_TRUE(bias[1]);
    EXPECT_DOUBLE_EQ(bias[1]->leftShare, 0.3);
    // 2*(1 + 10 + 45 + 120)/1024 = 352/1024, the chance of at most 3 or at least 7 of ten.
    EXPECT_NEAR(bias[1]->pValue, 0.34375, 1e-12); // R: binom.test(3, 10)
    // No number, a number made for six objects and one with a changed character each give no
    // result, though these experts' answers are as one-sided as A's.
    EXPECT_FALSE(bias[2]);
    EXPECT_FALSE(bias[3]);
    EXPECT_FALSE(bias[4]);

    // The same group as a group data file keeps no form numbers.
    const fs::path data = folder.parent_path() / "G.txt";
    LoadedGroup packed;
    const std::vector<std::string> names(group.state.ObjectNames.begin(),
                                         group.state.ObjectNames.begin() + kObjects);
    ASSERT_TRUE(SaveGroupDataFile(buffer, data, CipherKey(), group.rows, names));
    ASSERT_TRUE(LoadGroup(data, CipherKey(), *locale, buffer, packed));
    // The question orders are passed on just as the data file gave them, so the empty results come
    // from the file and not from an input left out.
    AnalysisInput fromData{packed.rows, packed.groupCode, 1.96};
    fromData.statistics = true;
    fromData.questionOrders = packed.questionOrders;
    const Result<AnalysisResults> dataResults = ComputeAnalysis(packed.state, fromData, *locale);
    ASSERT_TRUE(dataResults);
    ASSERT_EQ(dataResults->statistics->positionBias.size(), 5u);
    for (const auto& b : dataResults->statistics->positionBias) {
        EXPECT_FALSE(b);
    }
}

} // namespace
} // namespace zevo
