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

} // namespace
} // namespace zevo
