#include "statistics/JudgementModels.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "SampleGroups.h"
#include "statistics/ScaleModels.h"

namespace zevo {
namespace {

using testing::LoadSampleGroup;

JudgementTallies TalliesOf(const CountMatrix& counts, int32_t n) {
    JudgementTallies tallies;
    tallies.n = n;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            if (counts[i][j] + counts[j][i] > 0) {
                tallies.pairs.push_back(PairTally{i, j, double(counts[i][j]), double(counts[j][i]), 0});
            }
        }
    }
    return tallies;
}

// Complete, tie-free groups are the special case that the fit of the specified analysis covers: the
// same abilities, standard errors, worths and deviance, whether the estimate exists or not.
TEST(JudgementModels, CompleteTieFreeGroupsGiveWhatTheScaleModelsGive) {
    std::vector<std::pair<std::string, AnalysisState>> groups;
    for (const char* name : {"Energy15", "Кофейня", "Laptops"}) {
        groups.emplace_back(name, LoadSampleGroup(name).state);
    }
    std::mt19937 random(7);
    for (int g = 0; g < 4; ++g) {
        AnalysisState state;
        state.n = 4 + 3 * g;
        for (int32_t i = 0; i < state.n; ++i) {
            for (int32_t j = i + 1; j < state.n; ++j) {
                const int32_t wins = static_cast<int32_t>(random() % 6);
                state.PairCountMatrix[i][j] = wins;
                state.PairCountMatrix[j][i] = 5 - wins;
            }
        }
        groups.emplace_back("random " + std::to_string(g), state);
    }
    for (const auto& [name, state] : groups) {
        for (const auto [link, model] : {std::pair{ScaleLink::Logit, JudgementModel::BradleyTerry},
                                         std::pair{ScaleLink::Probit, JudgementModel::ThurstoneMosteller}}) {
            const auto expected = FitScaleModel(state.PairCountMatrix, state.n, link);
            const auto fit = FitJudgementModel(TalliesOf(state.PairCountMatrix, state.n), model);
            ASSERT_TRUE(expected && fit) << name;
            EXPECT_EQ(fit->method, expected->method) << name;
            for (int32_t k = 0; k < state.n; ++k) {
                EXPECT_NEAR(fit->abilities[k], expected->abilities[k], 1e-9) << name << " " << k;
                EXPECT_NEAR(fit->standardErrors[k], expected->standardErrors[k], 1e-9) << name << " " << k;
                for (int32_t l = 0; l < state.n; ++l) {
                    EXPECT_NEAR(fit->covariance[k][l], expected->covariance[k][l], 1e-9)
                        << name << " " << k << l;
                }
                if (link == ScaleLink::Logit) {
                    EXPECT_NEAR(fit->worths[k], expected->worths[k], 1e-10) << name << " " << k;
                }
            }
            EXPECT_EQ(fit->df, expected->df) << name;
            if (expected->deviance) {
                EXPECT_NEAR(fit->deviance, *expected->deviance, 1e-8) << name;
            }
        }
    }
}

TEST(JudgementModels, ComponentsAndExistence) {
    // 0 beats 1, 1 ties 2, 2 beats 0 once and 0 beats 2 once; 3 and 4 apart.
    JudgementTallies tallies{5, {{0, 1, 1, 0, 0}, {1, 2, 0, 0, 2}, {0, 2, 1, 1, 0}, {3, 4, 2, 0, 0}}};
    EXPECT_EQ(ComparisonComponents(tallies), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {3, 4}}));
    tallies.n = 3;
    tallies.pairs.pop_back();
    // The tie counts half a win both ways, so 1 reaches 2 and 2 reaches 0: the estimate exists.
    EXPECT_TRUE(CheckEstimateExists(tallies, JudgementModel::BradleyTerry).exists);
    EXPECT_TRUE(CheckEstimateExists(tallies, JudgementModel::Davidson).exists);
    // Without 2's win over 0, the group {1, 2} never beats 0.
    tallies.pairs[2].winsJ = 0;
    const EstimateExistence none = CheckEstimateExists(tallies, JudgementModel::BradleyTerry);
    EXPECT_FALSE(none.exists);
    EXPECT_EQ(none.neverLose, (std::vector<int32_t>{0}));
    EXPECT_EQ(none.neverWin, (std::vector<int32_t>{1, 2}));
    // A beats B once and they tie once: a Bradley-Terry estimate, but Davidson's nu runs away.
    const JudgementTallies oneWay{2, {{0, 1, 1, 0, 1}}};
    EXPECT_TRUE(CheckEstimateExists(oneWay, JudgementModel::BradleyTerry).exists);
    const EstimateExistence davidson = CheckEstimateExists(oneWay, JudgementModel::Davidson);
    EXPECT_FALSE(davidson.exists);
    EXPECT_TRUE(davidson.tiesRunOneWay);
    EXPECT_FALSE(FitJudgementModel(oneWay, JudgementModel::Davidson));
    const auto bt = FitJudgementModel(oneWay, JudgementModel::BradleyTerry);
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->method, FitMethod::MaximumLikelihood);
    // 1.5 of 2 as half wins: lambda_1 = -ln 3.
    EXPECT_NEAR(bt->abilities[1], -std::log(3.0), 1e-12);
}

} // namespace
} // namespace zevo
