#include "game/ui/popup/CUIDItemGet.h"

#include <gtest/gtest.h>

#include "game/ui/UIDCommon.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "rigs/EffectEnv.h"
#include "tests/support/LayoutRecord.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

class CUIDItemGetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gMessageMgr.Init());
    text_ = formats::WriteMessageFile({{11025, {"x"}}, {11034, {"y"}}, {11059, {"z"}}});
    ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
  }
  void TearDown() override { gMessageMgr.Exit(); }

  // Textures, the emblem (part 0 and 1), its 60-frame motion and a picture.
  static std::vector<formats::Bytes> ItemFile(int joints = 5, float motionEnd = 60.0f) {
    return {formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(joints, 2), formats::LayoutMotion(motionEnd),
            rigs::SolidPicture(16, 16, 0x80404040)};
  }
  const SMdlPart* Part0(CUIDItemGet* screen) { return screen->GetLayout().GetModel()->GetPart(0); }

  test::ScreenEnv env;
  std::string text_;
};

TEST_F(CUIDItemGetTest, TheItemsMessageStartsWhenTheEmblemReachesFrame50) {
  test::LayoutRecord file(ItemFile());
  CUIDItemGet* screen = CUIDItemGet::Create(file.get(), 25, 0);
  ASSERT_NE(screen, nullptr);
  env.Frame();
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{8});
  EXPECT_TRUE(test::ScreenEnv::Drawn(screen));
  env.Frames(49);
  EXPECT_FALSE(screen->IsMessageShown());
  EXPECT_FALSE(UidIsMessageShown());
  env.Frame();
  EXPECT_TRUE(screen->IsMessageShown());
  gMessage.Update();
  EXPECT_STREQ(gMessage.GetDisplayText(), "x") << "message 11000 + item";
  // Item 25 has no part fade: part 0 stands as drawn, and without the picture flag no picture.
  EXPECT_EQ(Part0(screen)->flags & MDL_PART_SEMI, 0u);
  EXPECT_EQ(screen->GetPicture(), nullptr);

  screen->RequestClose();
  env.Frame();
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{15});
  EXPECT_FALSE(screen->IsMessageShown()) << "the window is closed";
  // The motion runs on to its end (frame 60): the popup ends when the advance passes it.
  env.Frames(9);
  EXPECT_EQ(screen->IsEnd(), 0);
  env.Frame();
  EXPECT_EQ(screen->IsEnd(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
}

TEST_F(CUIDItemGetTest, Item34FadesItsFirstPartInAndOut) {
  // The emblem's motion ends at frame 52, before the fade-out does.
  test::LayoutRecord file(ItemFile(5, 52.0f));
  CUIDItemGet* screen = CUIDItemGet::Create(file.get(), 34, 0);
  ASSERT_NE(screen, nullptr);
  env.Frame();
  EXPECT_EQ(Part0(screen)->alpha, 0);
  for (int frame = 1; frame <= 7; ++frame) {
    env.Frame();
    EXPECT_EQ(Part0(screen)->alpha, 8 * frame) << frame;
  }
  env.Frame();
  EXPECT_EQ(Part0(screen)->flags & MDL_PART_SEMI, 0u) << "at 64 the override goes";
  env.Frames(42);
  ASSERT_TRUE(screen->IsMessageShown());
  screen->RequestClose();
  for (int frame = 1; frame <= 7; ++frame) {
    env.Frame();
    EXPECT_EQ(Part0(screen)->alpha, 64 - 8 * frame) << frame;
    EXPECT_EQ(screen->IsEnd(), 0);
  }
  env.Frame();
  EXPECT_EQ(Part0(screen)->alpha, 0);
  EXPECT_EQ(screen->IsEnd(), 1);
}

// An emblem whose motion ends before frame 50 would never start the message, and the item-get
// sequence waiting for it would hold the game: the message starts when the motion has ended.
TEST_F(CUIDItemGetTest, AnEmblemMotionShorterThan50FramesStillShowsTheMessageAndEnds) {
  test::LayoutRecord file(ItemFile(5, 30.0f));
  CUIDItemGet* screen = CUIDItemGet::Create(file.get(), 25, 0);
  ASSERT_NE(screen, nullptr);
  int shownAt = -1;
  for (int frame = 1; frame <= 60 && shownAt < 0; ++frame) {
    env.Frame();
    if (screen->IsMessageShown()) shownAt = frame;
  }
  ASSERT_GT(shownAt, 0) << "the message never started";
  EXPECT_LE(shownAt, 32) << "from the motion's end";
  screen->RequestClose();
  env.Frame();
  EXPECT_EQ(screen->IsEnd(), 1);
}

TEST_F(CUIDItemGetTest, ThePictureIsReadOnlyWithThePictureFlag) {
  test::LayoutRecord file(ItemFile());
  CUIDItemGet* with = CUIDItemGet::Create(file.get(), 25, 1);
  CUIDItemGet* without = CUIDItemGet::Create(file.get(), 25, 0);
  env.Frame();
  EXPECT_NE(with->GetPicture(), nullptr);
  EXPECT_EQ(without->GetPicture(), nullptr);
  // Removed, the popup frees its picture with its layout.
  with->RequestKill();
  without->RequestKill();
  env.Frames(2);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

TEST_F(CUIDItemGetTest, AnEmblemWithTooManyJointsEndsThePopupAtOnce) {
  test::LayoutRecord file(ItemFile(6));
  CUIDItemGet* screen = CUIDItemGet::Create(file.get(), 25, 0);
  env.Frame();
  EXPECT_EQ(screen->IsEnd(), 1);
  EXPECT_FALSE(screen->IsMessageShown());
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
}

}  // namespace
