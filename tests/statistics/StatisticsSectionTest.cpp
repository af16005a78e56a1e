#include "statistics/StatisticsSection.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"
#include "statistics/Statistics.h"

namespace zevo::testing {
namespace {

TEST(FormatPValue, UsesDecimalsThenPowersOfTen) {
    EXPECT_EQ(FormatPValue(0.39843, kComma), "0,3984");
    EXPECT_EQ(FormatPValue(1, kPoint), "1.0000");
    EXPECT_EQ(FormatPValue(0.0001, kPoint), "0.0001");
    EXPECT_EQ(FormatPValue(2.778e-18, kComma), "2,8e-18");
    EXPECT_EQ(FormatPValue(9.96e-5, kPoint), "1.0e-4");
    EXPECT_EQ(FormatPValue(0, kPoint), "менее 1e-300");
}

} // namespace
} // namespace zevo::testing
