// The analysis layer's refusals in the user's language.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "analysis/AnalysisRun.h"
#include "fixtures/MessageLanguage.h"

namespace zevo {
namespace {

using fixtures::LocaleEnvironment;

// The refusals of a run over no experts and over an answer of the wrong length.
std::vector<std::string> Refusals() {
    // Created inside the function so that it comes into being under the LocaleEnvironment the
    // calling test has already set up.
    const auto locale = CreateLocaleServices("");
    std::vector<std::string> messages;
    AnalysisState empty;
    // The error is read without a check, so both runs here must be refused; their order is the
    // order of the expected texts.
    messages.push_back(ComputeAnalysis(empty, AnalysisInput{{}, "G7"}, *locale).error().message);
    AnalysisState state;
    state.m = 1;
    state.n = 3;
    // Three objects make 3 * 2 / 2 = 3 pairs, so the state is consistent and the two-character
    // answer is what gets refused.
    state.L = 3;
    const std::vector<ExpertRow> rows = {ExpertRow{.name = "Иванов", .answers = "11"}};
    messages.push_back(ComputeAnalysis(state, AnalysisInput{rows, "G7"}, *locale).error().message);
    return messages;
}

TEST(AnalysisMessages, AreRussianUnderARussianLocale) {
    if (!LocaleEnvironment::RussianAvailable()) {
        GTEST_SKIP() << "this build has no gettext";
    }
    // A named object, so that the environment lasts until the comparison is done.
    const LocaleEnvironment russian(fixtures::RussianLocale);
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{"Анализировать нечего: не загружено ни одного эксперта.",
                                        "Эксперт 1 (Иванов): длина ответа 2, а группе нужна длина 3."}));
}

TEST(AnalysisMessages, AreEnglishOtherwise) {
    for (const auto& variables : {fixtures::EnglishLocale, fixtures::NoLocale}) {
        // The expert's name stays Cyrillic in the English text because it is data, not a
        // translated message.
        const LocaleEnvironment english(variables);
        EXPECT_EQ(Refusals(), (std::vector<std::string>{
                                  "There is no group to analyse: no experts are loaded.",
                                  "Expert 1 (Иванов): the answer has 2 characters, but the group needs 3."}));
    }
}

} // namespace
} // namespace zevo
