/*
 * Runs the drifting background through its set-up and texture scroll, then through a set-up that
 * has no model. Set-up takes the first frame, so drawing starts on the second.
 */
#include "game/ui/popup/CUIDSmorkBg.h"

#include <gtest/gtest.h>

#include "game/ui/UIDCommon.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

TEST(CUIDSmorkBgTest, DriftsLeftAtAlpha32UntilRemoved) {
  test::ScreenEnv env;
  // Model first, then its textures.
  test::LayoutRecord file({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)});
  CUIDSmorkBg* screen = CUIDSmorkBg::Create(file.get(), 3);
  ASSERT_NE(screen, nullptr);
  env.Frame();
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen)) << "set-up";
  const SMdlPart* part = screen->GetLayout().GetModel()->GetPart(0);
  EXPECT_EQ(part->alpha, 32);
  // The 3 passed to Create comes out in the blend bits of the part's flags.
  EXPECT_EQ(part->curFlags & MDL_FILE_BLEND_MASK, 3u);
  // -10 units (of 4096 a texture width) a frame, wrapping.
  for (int frame = 1; frame <= 4; ++frame) {
    env.Frame();
    EXPECT_TRUE(test::ScreenEnv::Drawn(screen));
    // The first step wraps from 0 to 4086, and the fourth gives 4056.
    EXPECT_EQ(part->materials[0].u, 4096 - 10 * frame);
  }
  screen->RequestKill();
  env.Frames(2);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

TEST(CUIDSmorkBgTest, WithoutItsModelTheBackgroundDrawsNothing) {
  test::ScreenEnv env;
  // The empty chunk holds the model's place, so the textures keep index 1.
  test::LayoutRecord file({formats::Bytes{}, formats::SolidTexturePackage(1, 0x80808080)});
  CUIDSmorkBg* screen = CUIDSmorkBg::Create(file.get(), 4);
  ASSERT_NE(screen, nullptr);
  AssertRecorder asserts;
  env.Frames(3);
  // One report over three frames: the failed set-up is not retried.
  ASSERT_EQ(asserts.Count(), 1u);
  // Compared exactly, so moving that assertion within its source file means updating this number.
  EXPECT_EQ(asserts.reports[0].line, 156);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  EXPECT_EQ(screen->GetLifeState(), WORK_STATE_RUNNING) << "the owner removes it";
}

}  // namespace
