/*
 * Checks the arithmetic that turns experts' paired choices into points, distributions, means,
 * deviations and circular triad figures. Compute builds a state from answer strings and takes it
 * through the steps in a fixed order: clear, decode, score, distribute, average, then triads. The
 * tests read the matrices those steps leave in the shared state. Small groups are compared with
 * written-out values, random ones with sums that must hold whatever the answers are.
 */
#include "core/GroupComputations.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zevo {
namespace {

// Fills a state from answer strings and runs every computing step of a run but the concordance.
AnalysisState Compute(int32_t n, const std::vector<std::string>& answers) {
    AnalysisState state;
    state.n = n;
    state.m = static_cast<int32_t>(answers.size());
    // The number of pairs, and so the number of answers expected from one expert: 4 objects give
    // 6, the length of "101100".
    state.L = n * (n - 1) / 2;
    std::vector<ExpertRow> rows;
    for (const std::string& a : answers) {
        ExpertRow row;
        row.answers = a;
        rows.push_back(row);
    }
    ClearMatrices(state);
    DecodeAnswers(state, rows);
    ComputeScores(state);
    ComputeDistributionAndTotals(state);
    ComputeMeansAndDeviations(state);
    ComputeCircularTriadCounts(state);
    return state;
}

// Takes the first n cells of the expert's row, since n says how many objects are in use; expert
// counts from 0.
std::vector<int32_t> Points(const AnalysisState& s, int32_t expert) {
    return {s.ScoreMatrix[expert].begin(), s.ScoreMatrix[expert].begin() + s.n};
}

TEST(PairPosition, FollowsThePairOrder) {
    // Objects and positions count from 1, and pairs run (1,2), (1,3) and so on before (2,3). With
    // 5 objects the first one takes positions 1 to 4, so (2,3) is 5, and (3,4) is 4 + 3 + 1 = 8.
    const int32_t expected[][3] = {{1, 2, 1}, {1, 3, 2}, {1, 5, 4}, {2, 3, 5},
                                   {2, 5, 7}, {3, 4, 8}, {4, 5, 10}};
    for (const auto& [i, j, position] : expected) {
        EXPECT_EQ(PairPosition(5, i, j), position) << i << "," << j;
    }
    EXPECT_EQ(PairPosition(15, 14, 15), 105);
}

struct DecodeCase {
    int32_t n;
    std::string answers;
    std::vector<int32_t> points;
    int32_t circularTriads;
};

// The cases are registered under the suite name Answers/Decoding, so the plain TEST cases named
// Decoding further down form a separate suite and need no parameter.
class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesPointsAndTheCircularTriadFigure) {
    const DecodeCase& c = GetParam();
    const AnalysisState s = Compute(c.n, {c.answers});
    EXPECT_EQ(Points(s, 0), c.points);
    EXPECT_EQ(s.CircularTriadCount[0], c.circularTriads);
    for (int32_t i = 0; i < c.n; ++i) {
        EXPECT_EQ(s.ObjectSD[i], 0) << "one expert never deviates";
    }
}

// "1ж1" shows that answers are counted in characters: ж is two bytes in UTF-8, and reading bytes
// would take its second one as the answer for pair (2,3), giving points 1, 0, 2.
INSTANTIATE_TEST_SUITE_P(
    Answers, Decoding,
    testing::Values(DecodeCase{4, "101100", {2, 1, 1, 2}, 1}, // 1>2, 3>1, 1>4, 2>3, 4>2, 4>3
                    DecodeCase{3, "101", {1, 1, 1}, 1},       // a cycle
                    DecodeCase{5, "1111111111", {4, 3, 2, 1, 0}, 0},
                    DecodeCase{5, "0000000000", {0, 1, 2, 3, 4}, 0}, DecodeCase{2, "1", {1, 0}, 0},
                    DecodeCase{2, "0", {0, 1}, 0},
                    // Any character but "1" chooses the second object, a Cyrillic one included.
                    DecodeCase{3, "1 1", {1, 1, 1}, 1}, DecodeCase{3, "121", {1, 1, 1}, 1},
                    DecodeCase{3, "1ж1", {1, 1, 1}, 1}, DecodeCase{4, "111000", {3, 0, 1, 2}, 0}));

TEST(Decoding, OppositeExpertsSplitEveryPair) {
    const AnalysisState s = Compute(4, {"111111", "000000"});
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            // A cell counts the experts who chose object i over object j. The two experts disagree
            // on all pairs, so both directions get 1 and the diagonal stays 0.
            EXPECT_EQ(s.PairCountMatrix[i][j], i == j ? 0 : 1);
        }
        EXPECT_EQ(s.ObjectMeans[i], 1.5L);
    }
}

TEST(Decoding, MoreExpertsThanObjectsEachGetTheirOwnFigure) {
    const AnalysisState s = Compute(3, {"101", "101", "101", "101", "101"});
    // There are more experts than objects, so a loop bounded by n instead of m would miss the last
    // two.
    for (int32_t e = 0; e < 5; ++e) {
        EXPECT_EQ(s.CircularTriadCount[e], 1);
    }
}

TEST(Decoding, MeansAndPopulationDeviation) {
    // Points of object 1 from five experts: 2, 2, 2, 2, 0.
    const AnalysisState s = Compute(3, {"11x", "11x", "11x", "11x", "00x"});
    EXPECT_NEAR(static_cast<double>(s.ObjectMeans[0]), 1.6, 1e-15);
    // Four deviations of 0.4 and one of 1.6 have squares adding up to 3.2; divided by all five
    // experts that is 0.64, whose root is 0.8. Dividing by four would give about 0.894.
    EXPECT_NEAR(static_cast<double>(s.ObjectSD[0]), 0.8, 1e-15);
    EXPECT_EQ(s.ObjectTotals[0], 8);
}

TEST(Decoding, ARepeatedRunAndANewGroupDependOnlyOnTheirOwnAnswers) {
    AnalysisState s = Compute(6, {"101010101010101", "110011001100110", "000111000111000"});
    const CountMatrix first = s.PairCountMatrix;
    std::vector<ExpertRow> rows(3);
    rows[0].answers = "101010101010101";
    rows[1].answers = "110011001100110";
    rows[2].answers = "000111000111000";
    // The state still holds the first run's counts, so equal matrices show that clearing and
    // decoding carry nothing over.
    ClearMatrices(s);
    DecodeAnswers(s, rows);
    EXPECT_EQ(s.PairCountMatrix, first);

    // A smaller group after it: only its own counts within its n objects.
    s.m = 1;
    s.n = 3;
    rows.resize(1);
    rows[0].answers = "111";
    ClearMatrices(s);
    DecodeAnswers(s, rows);
    const int32_t expected[3][3] = {{0, 1, 1}, {0, 0, 1}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(s.PairCountMatrix[i][j], expected[i][j]);
        }
    }
}

TEST(Decoding, InvariantsHoldForRandomGroups) {
    // The seed is fixed and the standard defines this generator's output, so a failing round comes
    // back on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const int32_t n = 2 + static_cast<int32_t>(random() % 14);
        const int32_t m = 1 + static_cast<int32_t>(random() % 15);
        std::vector<std::string> answers;
        for (int32_t e = 0; e < m; ++e) {
            std::string a;
            for (int32_t k = 0; k < n * (n - 1) / 2; ++k) {
                a += random() % 2 ? '1' : '0';
            }
            answers.push_back(a);
        }
        const AnalysisState s = Compute(n, answers);
        for (int32_t e = 0; e < m; ++e) {
            int32_t sum = 0;
            for (int32_t i = 0; i < n; ++i) {
                sum += s.ScoreMatrix[e][i];
                EXPECT_GE(s.ScoreMatrix[e][i], 0);
                EXPECT_LT(s.ScoreMatrix[e][i], n);
            }
            // A pair gives one point to one of its two objects, so an expert's points add up to
            // the number of pairs.
            EXPECT_EQ(sum, n * (n - 1) / 2);
        }
        for (int32_t i = 0; i < n; ++i) {
            int32_t experts = 0;
            long double total = 0;
            for (int32_t r = 0; r < n; ++r) {
                // Row r counts the experts who gave object i exactly r points. The column
                // therefore adds up to m, and weighting it by r gives the object's total: 0 once
                // and 2 four times make 8.
                experts += s.ScoreDistribution[r][i];
                total += static_cast<long double>(r) * s.ScoreDistribution[r][i];
            }
            EXPECT_EQ(experts, m);
            EXPECT_EQ(total, s.ObjectTotals[i]);
            for (int32_t j = 0; j < n; ++j) {
                // An expert prefers one object of a pair or the other, so the two opposite cells
                // share out all m experts.
                EXPECT_EQ(s.PairCountMatrix[i][j] + s.PairCountMatrix[j][i], i == j ? 0 : m);
            }
        }
    }
}

} // namespace
} // namespace zevo
