#include "measures/Functions.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"

namespace zevo::testing {
namespace {

struct CoefficientCase {
    const char* what;
    int32_t n;
    std::vector<std::string> answers;
    const char* values; // the line under the names: 1/n, then the coefficients
    int32_t power;      // the power of the share matrix the coefficients come from
};

void PrintTo(const CoefficientCase& c, std::ostream* os) {
    *os << c.what;
}

class ImportanceCoefficients : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(ImportanceCoefficients, AreTheFourthPowerOfTheSharesNormalised) {
    const CoefficientCase& c = GetParam();
    const Group g = MakeGroup(c.n, c.answers);
    const ImportanceResult result = ComputeImportanceCoefficients(g.state);
    EXPECT_EQ(result.power, c.power);
    ReportLines report;
    WriteImportanceCoefficients(result, g.ShortNames(), kPoint, report);
    std::string names = "   Xcp.";
    for (int32_t a = 1; a <= c.n; ++a) {
        names += (a < 10 ? "        O" : "       O") + std::to_string(a);
    }
    EXPECT_EQ(LinesOf(report), (std::vector<std::string>{
                                   "", "*******Коэффициенты относительной важности объектов [Сумма = 1.00]",
                                   names, c.values}));
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ImportanceCoefficients,
    ::testing::Values(
        // S = 1.0625, 0.625, 0.4375 over T = 2.125.
        CoefficientCase{"three objects", 3, {"111", "101"}, "   0.33      0.50      0.29      0.21", 4},
        // The fourth power of a 2 x 2 matrix with zero diagonal is a multiple of the unit matrix.
        CoefficientCase{"two objects", 2, {"1", "1", "0"}, "   0.50      0.50      0.50", 4},
        CoefficientCase{"two objects, seven to one",
                        2,
                        {"1", "1", "1", "1", "1", "1", "1", "0"},
                        "   0.50      0.50      0.50",
                        4},
        CoefficientCase{"five objects in one order", 5, Repeat(OrderAnswer({3, 1, 5, 2, 4}), 3),
                        "   0.20      0.00      0.00      1.00      0.00      0.00", 4},
        // No chain of four preferences: the highest power with a non-zero total stands in.
        CoefficientCase{"four objects in one order", 4, Repeat(OrderAnswer({2, 4, 1, 3}), 2),
                        "   0.25      0.00      1.00      0.00      0.00", 3},
        CoefficientCase{"three objects in one order",
                        3,
                        {OrderAnswer({3, 1, 2})},
                        "   0.33      0.00      0.00      1.00",
                        2},
        CoefficientCase{"two objects in one order", 2, Repeat("0", 4), "   0.50      0.00      1.00", 1},
        // Chains of four from each place of one order of eight: 35, 15, 5, 1 of 56; 35/56 is 0.625.
        CoefficientCase{
            "eight objects in one order",
            8,
            {OrderAnswer({1, 2, 3, 4, 5, 6, 7, 8})},
            "   0.13      0.63      0.27      0.09      0.02      0.00      0.00      0.00      0.00",
            4}));

TEST(ImportanceCoefficients, UseTheLocaleDecimalSeparatorAndTheShortNames) {
    const Group g = MakeGroup(3, {"111", "101"}, {"Alpha", "Beta", "A name of ten"});
    ReportLines report;
    WriteImportanceCoefficients(ComputeImportanceCoefficients(g.state), g.ShortNames(), kComma, report);
    EXPECT_EQ(LinesOf(report), (std::vector<std::string>{
                                   "",
                                   "*******Коэффициенты относительной важности объектов [Сумма = 1.00]",
                                   "   Xcp.     Alpha      Beta A name of",
                                   "   0,33      0,50      0,29      0,21",
                               }));
}

} // namespace
} // namespace zevo::testing
