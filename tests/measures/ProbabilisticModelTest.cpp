/*
 * Checks the normal-distribution functions against reference values, and the probabilistic model's
 * two report sections against their printed lines. The report tests build a group from answer
 * strings, compute on its state, write into fresh report lines and compare them whole, padding and
 * leading blank line included. Unanimous pairs give shares of 0 and 1, so the expected importance
 * rows depend on the 3.2 limit that the first test fixes.
 */
#include "measures/Functions.h"
#include "measures/ProbabilityMatrix.h"

#include <cmath>
#include <gtest/gtest.h>

#include "MeasuresFixture.h"

namespace zevo::testing {
namespace {

TEST(InverseNormal, FollowsTheCentralRationalFunctionAndClamps) {
    const struct {
        long double p;
        double deviate;
    } cases[] = {{0.75L, 0.674490}, {0.9L, 1.281549}, {1.0L / 15, -1.501080}, {0.25L, -0.674490}};
    for (const auto& c : cases) {
        EXPECT_NEAR(static_cast<double>(InverseNormal(c.p)), c.deviate, 5e-7) << static_cast<double>(c.p);
    }
    // Compared exactly: an even split has to give a true 0, because the importance rows treat a
    // mean of 0 differently from a positive one.
    EXPECT_EQ(InverseNormal(0.5L), 0);
    EXPECT_EQ(InverseNormal(0), -3.2L);
    EXPECT_EQ(InverseNormal(1), 3.2L);
    // The band ends at 0.4993 from one half.
    EXPECT_NE(InverseNormal(0.9992L), 3.2L);
    // 0.9994 lies 0.4994 above one half, past the band's end, while 0.9992 lies only 0.4992 above
    // it and is not clamped. 0.0006 mirrors the first on the low side.
    EXPECT_EQ(InverseNormal(0.9994L), 3.2L);
    EXPECT_EQ(InverseNormal(0.0006L), -3.2L);
}

TEST(NormalHalfIntegral, IsPhiMinusOneHalfOnBothBranches) {
    const struct {
        long double x;
        double value;
    } cases[] = {{1, 0.3413447}, {-1, -0.3413447}, {2, 0.4772499}, {3.2L, 0.4993129}, {-2.5L, -0.4937903}};
    for (const auto& c : cases) {
        EXPECT_NEAR(static_cast<double>(NormalHalfIntegral(c.x)), c.value, 5e-8) << static_cast<double>(c.x);
    }
    EXPECT_EQ(NormalHalfIntegral(0), 0);
    // Both continued fractions, 28 levels deep, stay within 1e-9 everywhere.
    for (long double x = -5; x <= 5; x += 0.01L) {
        // Phi(x) - 1/2 equals half of erf(x / sqrt 2), which gives an independent reference.
        // Rounding that builds up in x over the steps does no harm, since both sides get the same
        // x.
        EXPECT_NEAR(static_cast<double>(NormalHalfIntegral(x)),
                    0.5 * std::erf(static_cast<double>(x) / std::sqrt(2.0)), 1e-9)
            << static_cast<double>(x);
    }
}

std::vector<std::string> Matrix(const Group& g, const ReportFormatter& format = kPoint) {
    ReportLines report;
    WriteProbabilityMatrix(ComputeShareMatrix(g.state), g.ShortNames(), format, report);
    return LinesOf(report);
}

std::vector<std::string> Importance(const Group& g, const ReportFormatter& format = kPoint) {
    ReportLines report;
    WriteProbabilisticImportance(ComputeProbabilisticImportance(g.state), g.ShortNames(), format, report);
    return LinesOf(report);
}

const std::string kMatrixHeading = "*******Вероятностная модель экспертных оценок";
const std::string kImportanceHeading =
    "*******Расчет показателей относительной важности объектов по веpоятностной модели";

TEST(ProbabilityMatrix, ShowsTheShareOfTheColumnsObjectOverTheRows) {
    const Group g = MakeGroup(3, {"111", "101"}, {"Alpha", "Beta", "Gamma"});
    // Both experts prefer Alpha to Beta, so Beta's row has 1.00 under Alpha and Alpha's row 0.00
    // under Beta. Alpha and Gamma beat each other once, hence 0.50 both ways.
    EXPECT_EQ(Matrix(g), (std::vector<std::string>{
                             "",
                             kMatrixHeading,
                             "                   1         2         3",
                             "               Alpha      Beta     Gamma",
                             "     Alpha      xxxx      0.00      0.50",
                             "      Beta      1.00      xxxx      0.00",
                             "     Gamma      0.50      1.00      xxxx",
                         }));
}

TEST(ProbabilityMatrix, RoundsHalvesAwayFromZero) {
    // One of eight experts chose the first object.
    const Group g = MakeGroup(2, {"1", "0", "0", "0", "0", "0", "0", "0"}, {"A long name", "B"});
    // The shares 0.125 and 0.875 are exact in binary, so both are true halves at two decimals;
    // rounding to even would print 0,12. The long name is cut to nine characters.
    EXPECT_EQ(Matrix(g, kComma), (std::vector<std::string>{
                                     "",
                                     kMatrixHeading,
                                     "                   1         2",
                                     "           A long na         B",
                                     " A long na      xxxx      0,88",
                                     "         B      0,13      xxxx",
                                 }));
}

struct ImportanceCase {
    const char* what;
    int32_t n;
    std::vector<std::string> answers;
    std::vector<std::string> rows; // "Сpедние", "Отн.срд", "Реальн.", "Отн.вес"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
void PrintTo(const ImportanceCase& c, std::ostream* os) {
    *os << c.what;
}

class ProbabilisticImportance : public ::testing::TestWithParam<ImportanceCase> {};

TEST_P(ProbabilisticImportance, ScalesTheMeanDeviates) {
    const ImportanceCase& c = GetParam();
    const Group g = MakeGroup(c.n, c.answers);
    // Headers exist for three and five objects only; a case with another n needs its own line
    // here.
    std::vector<std::string> expected = {"", kImportanceHeading,
                                         c.n == 3
                                             ? "               O1        O2        O3"
                                             : "               O1        O2        O3        O4        O5"};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(Importance(g), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ProbabilisticImportance,
    ::testing::Values(
        // Mean deviates 1.6, 0 and -1.6; the 0 takes the branch without the added half.
        ImportanceCase{"three objects",
                       3,
                       {"111", "101"},
                       {"Сpедние      3.20      1.60      0.00", "Отн.срд      0.67      0.33      0.00",
                        "Реальн.      1.39      0.45      0.00", "Отн.вес      0.76      0.24      0.00"}},
        // Every share 0.50: all means are 0, and both normalised rows fall back to 1/n.
        ImportanceCase{"every pair split evenly",
                       3,
                       {"111", "000"},
                       {"Сpедние      0.00      0.00      0.00", "Отн.срд      0.33      0.33      0.33",
                        "Реальн.      0.00      0.00      0.00", "Отн.вес      0.33      0.33      0.33"}},
        // Objects 4 and 5 each win two pairs 2:1 and lose two 1:2: their deviates cancel exactly,
        // so both means are 0 and neither gets the added half, whatever order the deviates come in.
        ImportanceCase{"deviates that cancel",
                       5,
                       {"0000010111", "0010011001", "0101101100"},
                       {"Сpедние      0.00      2.03      1.34      1.12      1.12",
                        "Отн.срд      0.00      0.36      0.24      0.20      0.20",
                        "Реальн.      0.00      1.19      0.95      0.37      0.37",
                        "Отн.вес      0.00      0.41      0.33      0.13      0.13"}}));

// Same answers as the "three objects" case, so only the separator and the names may differ from
// its rows.
TEST(ProbabilisticImportance, UsesTheLocaleDecimalSeparator) {
    const Group g = MakeGroup(3, {"111", "101"}, {"Alpha", "Beta", "Gamma"});
    EXPECT_EQ(Importance(g, kComma), (std::vector<std::string>{
                                         "",
                                         kImportanceHeading,
                                         "            Alpha      Beta     Gamma",
                                         "Сpедние      3,20      1,60      0,00",
                                         "Отн.срд      0,67      0,33      0,00",
                                         "Реальн.      1,39      0,45      0,00",
                                         "Отн.вес      0,76      0,24      0,00",
                                     }));
}

} // namespace
} // namespace zevo::testing
