/*
 * Checks that both assertion calls hand the tested condition back as their result, whether it
 * holds or fails.
 */
#include "low/KernelAssert.h"

#include <gtest/gtest.h>

TEST(KernelAssert, ReturnsTheCondition) {
  EXPECT_TRUE(KernelAssert(true, "true", "low/KernelAssert", 1));
  EXPECT_FALSE(KernelAssert(false, "false", "low/KernelAssert", 2));
  EXPECT_TRUE(KernelAssertMsg(true, "pTop", "message", "low/KernelAssert", 3));
  EXPECT_FALSE(KernelAssertMsg(false, "pTop", "message", "low/KernelAssert", 4));
}
