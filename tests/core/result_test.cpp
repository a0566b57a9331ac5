#include "core/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Result, HoldsValueOrError) {
    quarry::Result<int, std::string> ok = 42;
    quarry::Result<int, std::string> failed = quarry::unexpected(std::string("bad"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 42);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "bad");
}

} // namespace
