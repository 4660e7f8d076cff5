/*
 * Drives the pause menu through a scripted pad and checks its cursor, sounds, part colours,
 * visibility and result. Each test opens a menu on a layout record built in memory, feeds it input
 * frame by frame, then reads the menu's fields and its model's parts. The opening's sounds are
 * drained before a test goes on, so later sound checks see just what the presses caused. The
 * system-data mode and the display frame counter are globals, so a test that depends on one sets
 * it before opening the menu.
 */
#include "game/ui/popup/CUIDPause.h"

#include <gtest/gtest.h>

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

// Item parts by cursor value.
constexpr int kItemPart[6] = {2, 3, 4, 5, 7, 6};

class CUIDPauseTest : public ::testing::Test {
 protected:
  // The mode outlives the fixture: left at 1, it would give the next test's menu the mask 0x35
  // instead of 0x3F.
  void TearDown() override { gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0); }

  // Opens a menu (the set-up frame, then motion frames 1 to 12).
  CUIDPause* Open(int cursor) {
    CUIDPause* menu = CUIDPause::Create(file_.get(), cursor);
    EXPECT_NE(menu, nullptr);
    pad.Frames(12);
    EXPECT_EQ(menu->mStep[1], 2) << "the menu runs";
    env.TakeSounds();
    return menu;
  }
  // The colour the model took for a part (0xBBGGRR).
  uint32_t Colour(CUIDPause* menu, int part) {
    // color[0] lands in the low byte, so components 0x40, 0x20, 0x20 read as 0x202040.
    const int32_t* c = menu->GetLayout().GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }
  bool Visible(CUIDPause* menu, int part) { return menu->GetLayout().GetModel()->IsPartVisible(part); }

  test::ScreenEnv env;
  // Built from env, so it must stay declared after it: members are constructed in declaration
  // order.
  Pad pad{env};
  // Textures, a menu of 15 parts, motion 0 of 40 frames.
  test::LayoutRecord file_{{formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(3, 15),
                            formats::PackageOfItems({formats::LayoutMotion(40.0f)})}};
};

TEST_F(CUIDPauseTest, OpensOnTheRememberedItemLitInThePulseColour) {
  gGraphEnv.frameCounter = 0x45;  // bit 6 set: 0xE0 - 5
  CUIDPause* menu = Open(4);
  EXPECT_EQ(menu->mEnabled, 0x3F);
  EXPECT_EQ(menu->GetResult(), UID_PAUSE_NONE);
  pad.Frame();
  EXPECT_EQ(Colour(menu, 7), 0xDBDBDBu) << "item 4 is part 7";
  for (int item : {0, 1, 2, 3, 5}) EXPECT_EQ(Colour(menu, kItemPart[item]), 0x404040u) << item;
  for (int part = 8; part <= 14; ++part) EXPECT_FALSE(Visible(menu, part)) << part;
  // With bit 6 clear the pulse counts up instead: 0xA0 + 5 = 0xA5 in each colour byte.
  gGraphEnv.frameCounter = 0x05;
  EXPECT_EQ(UidPulseColour(), 0x80a5a5a5u);
}

TEST_F(CUIDPauseTest, TheCursorWrapsAndCancelOrStartResumes) {
  CUIDPause* menu = Open(0);
  pad.Press(Pad::UP);
  EXPECT_EQ(menu->mCursor, 5);
  pad.Press(Pad::DOWN);
  EXPECT_EQ(menu->mCursor, 0);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 2}));
  // Steps to item 1 first, so that cancel is seen to move the cursor back to the resume item.
  pad.Press(Pad::DOWN);
  pad.Press(Pad::CANCEL);
  EXPECT_EQ(menu->mCursor, UID_PAUSE_RESUME) << "whatever item was under the cursor";
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 4}));

  CUIDPause* second = Open(2);
  pad.Press(Pad::START);
  EXPECT_EQ(second->mCursor, UID_PAUSE_RESUME);
}

TEST_F(CUIDPauseTest, TheResultWaitsForTheClosingMotionToPassFrame30) {
  CUIDPause* menu = Open(1);
  // Holding the button for a single counted frame keeps the frame arithmetic below exact.
  pad.Hold(Pad::DECIDE, true);
  pad.Frame();  // the close restarts the motion at frame 20
  pad.Hold(Pad::DECIDE, false);
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{4});
  // Frames 21 to 30: the tenth advance reaches 30, the next frame gives the result.
  pad.Frames(10);
  EXPECT_EQ(menu->GetResult(), UID_PAUSE_NONE);
  pad.Frame();
  EXPECT_EQ(menu->GetResult(), UID_PAUSE_SAVE);
  // The result stays readable on later frames, so the owner need not catch the exact frame it
  // appears.
  pad.Frame();
  EXPECT_EQ(menu->GetResult(), UID_PAUSE_SAVE);
  // The owner raises the kill flag: the menu removes itself.
  menu->SetKillFlag();
  pad.Frames(3);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

TEST_F(CUIDPauseTest, TheFirstConfirmationOpensOnNo) {
  CUIDPause* menu = Open(2);
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(menu->mStep[2], 1) << "confirmation 1";
  // Confirm cursor 1 is No and 0 is Yes, so a second decide without moving backs out.
  EXPECT_EQ(menu->mConfirmCursor, 1);
  // The chosen item's part 4 stays as the title, 13 is the question, 8 is yes and 9 is no; the
  // other items disappear.
  for (int part : {4, 13, 8, 9}) EXPECT_TRUE(Visible(menu, part)) << part;
  for (int part : {0 + 2, 3, 5, 6, 7, 10, 11}) EXPECT_FALSE(Visible(menu, part)) << part;
  EXPECT_EQ(Colour(menu, 8), 0x404040u) << "yes dim";
  // Decide on No: back to the list.
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(menu->mStep[2], 0);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{4, 4}));
  // Again, then right to Yes and decide: sound 25 and result 2.
  pad.Press(Pad::DECIDE);
  pad.Press(Pad::RIGHT);
  EXPECT_EQ(menu->mConfirmCursor, 0);
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{4, 2, 25}));
  pad.Frames(40);
  EXPECT_EQ(menu->GetResult(), UID_PAUSE_QUIT);
}

TEST_F(CUIDPauseTest, InTheMission21ModeSavingAndTheSecondWayOutAreRefused) {
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  CUIDPause* menu = Open(1);
  // 0x35 is 0x3F without bits 1 and 3, one bit per item, so items 1 (save) and 3 are disabled.
  EXPECT_EQ(menu->mEnabled, 0x35);
  EXPECT_EQ(Colour(menu, 5), 0x202040u) << "item 3 disabled";
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(Colour(menu, 3), 0x404080u) << "item 1 under the cursor, disabled";
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{19});
  EXPECT_EQ(menu->mStep[1], 2) << "the menu stays";
  // Disabled items are not skipped: two steps down go from 1 through 2 to 3.
  pad.Press(Pad::DOWN);
  pad.Press(Pad::DOWN);
  EXPECT_EQ(menu->mCursor, 3) << "the cursor still stops on them";
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(menu->mStep[2], 0);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 2, 19}));
}

TEST_F(CUIDPauseTest, AMenuWhoseLayoutCannotBeSetResumesAndDrawsNothing) {
  // Four joints instead of the fixture's three make the set-up fail.
  test::LayoutRecord broken({formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(4, 15),
                             formats::PackageOfItems({formats::LayoutMotion(40.0f)})});
  CUIDPause* menu = CUIDPause::Create(broken.get(), 0);
  // Set-up runs on the first frame, not in Create, so the recorder is in place in time to catch
  // its report.
  AssertRecorder asserts;
  pad.Frame();
  EXPECT_TRUE(asserts.From("game/CUIDPause"));
  // A failed set-up still yields a result, so an owner polling for one is not left waiting.
  EXPECT_EQ(menu->GetResult(), UID_PAUSE_RESUME);
  pad.Frames(3);
  EXPECT_FALSE(test::ScreenEnv::Drawn(menu));
  EXPECT_EQ(menu->GetLifeState(), WORK_STATE_RUNNING);
  menu->SetKillFlag();
  pad.Frames(3);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

}  // namespace
