/*
 * Checks that words scripted into gMtRandom come back in order, raw through GetU32 and converted
 * through GetFloat.
 */
#include "game/enemy/CComEm000.h"

#include <gtest/gtest.h>

#include "tests/support/FakeEnemyBody.h"

namespace {

TEST(FakeEnemyBodyRig, ScriptedRandomDrawsTheScriptedWords) {
  test::ScriptRandom({1u, 0xDEADBEEFu, test::FloatWord(0.5)});
  EXPECT_EQ(gMtRandom.GetU32(), 1u);
  EXPECT_EQ(gMtRandom.GetU32(), 0xDEADBEEFu);
  EXPECT_FLOAT_EQ(gMtRandom.GetFloat(), 0.5f);
}

}  // namespace
