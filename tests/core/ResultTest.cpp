#include "core/Result.h"

#include <gtest/gtest.h>

namespace zevo {
namespace {

TEST(Result, ErrorOfASuccessIsAnEmptyMessage) {
    const Status done;
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.error().message, "");
    const Result<int> value = 7;
    EXPECT_EQ(value.error().message, "");
    EXPECT_EQ(value.value(), 7);
}

TEST(Result, ErrorCarriesItsMessage) {
    const Status failed = Error{"file \"x\": no such file"};
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "file \"x\": no such file");
    const Result<int> refused = Error{"bad"};
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "bad");
}

#ifndef NDEBUG
// Taking the value of an error is a programming error: it stops at once instead of throwing an exception
// that some caller might catch and carry on with.
TEST(ResultDeathTest, ValueOfAnErrorIsAnAssertion) {
    const Result<int> refused = Error{"bad"};
    EXPECT_DEATH(static_cast<void>(refused.value()), "value\\(\\) of an error");
    Result<std::string> moved = Error{"bad"};
    EXPECT_DEATH(static_cast<void>(std::move(moved).value()), "value\\(\\) of an error");
}
#endif

} // namespace
} // namespace zevo
