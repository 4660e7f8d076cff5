/*
 * Feeds a scripted pad to the player and checks which of the numbered commands fire, frame by
 * frame. Frame steps the pad, lets the player read it and then scans the commands, so timing in
 * these tests is counted in calls of Frame or Fired. The tests cover the command table, stick and
 * button combinations, charges, rapid presses, the event lock, the held camera yaw, the stick
 * sectors and the button mash score. Progress is kept per command in mCommandWork between frames,
 * so an earlier part of a test affects what a later press does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/player/PlayerFixture.h"
#include "game/player/CPlayer.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/StatusRecord.h"
#include "rigs/ScriptedPad.h"

namespace {

// Buttons of the scripted pad.
enum : int {
  // Button indices for the scripted pad, not the PAD_ bit masks that the command table holds.
  BTN_SQUARE = 0,
  BTN_TRIANGLE = 1,
  BTN_CROSS = 2,
  BTN_CIRCLE = 3,
  BTN_R1 = 5,
};

class CPlayerCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The work rate, configuration and current view are globals shared by the tests of this
    // process, so they are put back to defaults before each one.
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    CView::SetCurrent(nullptr);
    player_.mYaw = 0;
    // The port settles before it reports.
    for (int i = 0; i < 3; ++i) pad_.Frame();
  }
  // The camera test makes a view on its own stack current. Clearing it here keeps that pointer
  // from outliving the test.
  void TearDown() override { CView::SetCurrent(nullptr); }

  // One frame of the scripted pad, the player's pad read and its command scan; the commands that fired.
  std::vector<int> Frame() {
    // The order matters: scanning before the pad is read would judge the input of the frame
    // before.
    pad_.Frame();
    player_.UpdatePadInput();
    player_.UpdateCommand();
    std::vector<int> fired;
    for (int no = 0; no < PL_COMMAND_NUM; ++no) {
      if (player_.IsCommand(no)) fired.push_back(no);
    }
    return fired;
  }
  // Advances a whole frame on each call. To ask about several commands in the same frame, take the
  // list from Frame and search it.
  bool Fired(int no) {
    const std::vector<int> fired = Frame();
    return std::find(fired.begin(), fired.end(), no) != fired.end();
  }

  rigs::ScriptedPad pad_;
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
};

TEST_F(CPlayerCommandTest, TheTableHasItsFiftyEightEntries) {
  const struct Case {
    int no;
    uint16_t steps;
    uint16_t condition;
    uint16_t flags0;
    // Its meaning depends on flags0: with 0x0008 it is the longest gap in frames between presses,
    // with 0x2002 it is a direction mask, and for the other flags it is not compared.
    uint16_t value0;
    uint16_t threshold0;
    uint8_t window0;
    uint16_t flags1;
    uint16_t button1;
    uint16_t threshold1;
  } cases[] = {
      {0, 2, 1, 0x2002, 0x10, 0, 2, 0x8001, PAD_TRIANGLE, 0},   {4, 2, 0, 0x8001, 0, 0, 0, 0x4004, PAD_TRIANGLE, 90},
      {6, 2, 0, 0x2002, 0xF0, 0, 2, 0x8001, PAD_TRIANGLE, 0},   {8, 2, 2, 0x8001, 0, 0, 0, 0x4004, PAD_CIRCLE, 90},
      {9, 2, 3, 0x2001, 0, 0, 0, 0x4004, PAD_SQUARE, 0},        {10, 2, 3, 0x2001, 0, 0, 0, 0x4004, PAD_CIRCLE, 0},
      {13, 1, 0, 0x8001, 0, 0, 0, 0, 0, 0},                     {15, 2, 1, 0x2002, 0x20, 0, 2, 0x8001, PAD_CIRCLE, 0},
      {16, 1, 0, 0x0008, 13, 6, 0, 0, 0, 0},                    {17, 1, 0, 0x0008, 13, 3, 0, 0, 0, 0},
      {20, 1, 0, 0x0008, 1, 60, 0, 0, 0, 0},                    {27, 1, 0, 0x0008, 1, 60, 0, 0, 0, 0},
      {33, 1, 0, 0x0008, 9, 2, 0, 0, 0, 0},                     {49, 1, 0, 0x0008, 4, 7, 0, 0, 0, 0},
      {54, 2, 1, 0x2002, 0x90, 0, 2, 0x8001, PAD_CIRCLE, 0},    {57, 2, 1, 0x2002, 0x20, 0, 2, 0x8001, PAD_SQUARE, 0},
  };
  for (const Case& c : cases) {
    const SCommandData& entry = CommandDataTbl[c.no];
    EXPECT_EQ(entry.steps, c.steps) << c.no;
    EXPECT_EQ(entry.condition, c.condition) << c.no;
    EXPECT_EQ(entry.holdFrames, 1u) << c.no;
    const SCommandStep& first = entry.pattern[0];
    EXPECT_EQ(first.flags, c.flags0) << c.no;
    if (c.flags0 == 0x0008) {
      EXPECT_EQ(first.value, c.value0) << "gap of " << c.no;
      EXPECT_EQ(first.threshold, c.threshold0) << c.no;
    } else if (c.flags0 == 0x2002) {
      EXPECT_EQ(first.value, c.value0) << c.no;
    }
    EXPECT_EQ(first.window, c.window0) << c.no;
    if (c.steps == 2) {
      EXPECT_EQ(entry.pattern[1].flags, c.flags1) << c.no;
      EXPECT_EQ(entry.pattern[1].button, c.button1) << c.no;
      EXPECT_EQ(entry.pattern[1].threshold, c.threshold1) << c.no;
    }
  }
  const uint16_t rapid[3] = {PAD_TRIANGLE, PAD_SQUARE, PAD_CIRCLE};
  for (int group = 0; group < 3; ++group) {
    // Three runs of twelve rapid-press commands: 16 to 27 for Triangle, 28 to 39 for Square and 40
    // to 51 for Circle.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(CommandDataTbl[16 + 12 * group + i].pattern[0].button, rapid[group]);
  }
}

// The stick must be in its direction on the very frame of the press. Command 5 fires when both
// arrive together, but not from the stick alone or when the stick is let go one frame earlier.
TEST_F(CPlayerCommandTest, AStickDirectionAndAPressInOneFrameFireAFrameLaterNot) {
  // The stick steps carry no button: matching them asks the key configuration for nothing.
  AssertRecorder asserts;
  pad_.LeftStick(0, -127);  // pushed away: the player's facing
  pad_.Button(BTN_TRIANGLE, true);
  std::vector<int> fired = Frame();
  EXPECT_NE(std::find(fired.begin(), fired.end(), 5), fired.end()) << "forward + Triangle";
  EXPECT_NE(std::find(fired.begin(), fired.end(), 6), fired.end()) << "any direction + Triangle";
  EXPECT_EQ(std::find(fired.begin(), fired.end(), 0), fired.end()) << "command 0 needs the lock-on button";
  pad_.Release();
  Frame();
  pad_.LeftStick(0, -127);
  EXPECT_FALSE(Fired(5));
  pad_.Release();
  pad_.Button(BTN_TRIANGLE, true);
  EXPECT_FALSE(Fired(5)) << "the stick left the direction a frame before the press";
  pad_.Release();
  // An empty frame, so that the buttons set next are new presses.
  Frame();
  pad_.Button(BTN_R1, true);
  pad_.LeftStick(0, 127);  // pulled back
  pad_.Button(BTN_CIRCLE, true);
  fired = Frame();
  EXPECT_NE(std::find(fired.begin(), fired.end(), 3), fired.end()) << "lock-on + back + Circle";
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(CPlayerCommandTest, AChargeLetGoEarlyFiresNothingAndStartsOver) {
  pad_.Button(BTN_TRIANGLE, true);
  for (int frame = 0; frame < 60; ++frame) EXPECT_FALSE(Fired(4)) << frame;
  // Sixty frames of holding count for slightly less than 60, as the frame of the press need not
  // add a full one; the bound leaves room for that.
  EXPECT_GT(player_.GetCommandTime(4), 58.0f);
  pad_.Release();
  EXPECT_FALSE(Fired(4)) << "released at frame 60 of 90";
  EXPECT_EQ(player_.GetCommandTime(4), 0.0f) << "the record is cleared";
  EXPECT_EQ(player_.mCommandWork[4].step, 0);
  pad_.Button(BTN_TRIANGLE, true);
  // Reaching the 90 frames only marks the command as charged, which IsCommandOn shows. It fires on
  // the release, and for that one frame.
  for (int frame = 0; frame < 90; ++frame) EXPECT_FALSE(Fired(4)) << frame;
  EXPECT_TRUE(player_.IsCommandOn(4)) << "charged";
  pad_.Release();
  EXPECT_TRUE(Fired(4)) << "the release of a full charge";
  EXPECT_FALSE(Fired(4));
}

TEST_F(CPlayerCommandTest, ReleaseChargesWithoutThresholdAndHeldCharges) {
  // Entries 9 and 10 need the laser (weapon 7) in the gun slot; 10 also style 1.
  player_.mWeaponId[2] = 7;
  // The slot chooses which weapon id the condition looks at, here the 7 stored in entry 2.
  player_.mGunSlot = 2;
  pad_.Button(BTN_SQUARE, true);
  EXPECT_FALSE(Fired(9));
  pad_.Release();
  EXPECT_TRUE(Fired(9)) << "threshold 0: the release fires";
  pad_.Button(BTN_CIRCLE, true);
  EXPECT_FALSE(Fired(10));
  pad_.Release();
  EXPECT_FALSE(Fired(10)) << "command 10 outside style 1";
  test::GiveStyle(player_, 1, player_.mStyleLevel);
  pad_.Button(BTN_CIRCLE, true);
  Frame();
  pad_.Release();
  EXPECT_TRUE(Fired(10));

  // A held charge fires once when it completes, then starts over at its first step.
  pad_.Button(BTN_TRIANGLE, true);
  int fired = 0;
  // Command 52 needs no release. The button stays down for all 200 frames, and a sum of 1 shows
  // that the charge did not complete a second time.
  for (int frame = 0; frame < 200; ++frame) fired += Fired(52) ? 1 : 0;
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(player_.mCommandWork[52].step, 0);
}

TEST_F(CPlayerCommandTest, RapidPressesCountWhileTheGapsStayShort) {
  // Command 17: Triangle, gap 13, threshold 3.
  std::vector<bool> on;
  for (int frame = 0; frame < 20; ++frame) {
    // Presses fall on frames 0, 4, 8, 12 and 16. The threshold of 3 must be exceeded, so the
    // fourth press at frame 12 is the first to fire, and the command then stays on between
    // presses.
    pad_.Button(BTN_TRIANGLE, frame % 4 == 0);
    on.push_back(Fired(17));
  }
  EXPECT_EQ(std::count(on.begin(), on.begin() + 12, true), 0) << "three presses";
  for (int frame = 12; frame < 20; ++frame) EXPECT_TRUE(on[static_cast<size_t>(frame)]) << "from the fourth on, every frame";
  pad_.Release();
  // The last press was at frame 16. After these 13 frames the next scan is frame 33, 17 frames
  // later and past the allowed gap, so the count goes back to 0.
  for (int frame = 0; frame < 13; ++frame) Frame();
  EXPECT_FALSE(Fired(17)) << "a gap over 13 frames";
  EXPECT_EQ(player_.mCommandWork[17].presses, 0);
  // Set by hand, to show that the reset leaves the flags alone.
  player_.mCommandWork[17].flags = 1;
  player_.ResetMashCommands(PAD_TRIANGLE);
  EXPECT_EQ(player_.mCommandWork[17].flags, 1) << "the charged flag survives";
}

TEST_F(CPlayerCommandTest, TheEventLockEmptiesThePadWords) {
  room_.mediator.mEventLock = 1;
  pad_.LeftStick(0, -127);
  pad_.Button(BTN_TRIANGLE, true);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(player_.mInput.mPadOn, 0);
  EXPECT_EQ(player_.GetStickState(), 2);
  room_.mediator.mEventLock = 0;
  // The button went down during the lock, and lifting the lock does not turn it into a new press.
  // It has to be let go and pressed again.
  EXPECT_TRUE(Frame().empty()) << "held, not newly pressed";
  pad_.Button(BTN_TRIANGLE, false);
  Frame();
  pad_.Button(BTN_TRIANGLE, true);
  EXPECT_FALSE(Frame().empty());
}

TEST_F(CPlayerCommandTest, ACameraCutKeepsTheStickYawUntilTheStickTurns) {
  CView view;
  CCamera camera;
  camera.mEye = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  camera.mTarget = FVECTOR{100.0f, 0.0f, 0.0f, 1.0f};
  CView::SetCurrent(&view);
  view.SetCamera(&camera);
  pad_.LeftStick(0, -127);
  Frame();
  const uint16_t before = player_.mCameraYaw;
  // Without a hold the input yaw follows the camera, here looking along +x.
  EXPECT_EQ(before, static_cast<uint16_t>(camera.GetYaw()));
  player_.HoldInputYaw();
  camera.mTarget = FVECTOR{0.0f, 0.0f, 100.0f, 1.0f};  // the cut
  // The turn is measured from the stick's direction when the hold began: (20, -127) is about 9
  // degrees off straight up and keeps the old yaw, while (70, -110) is about 32 degrees off and
  // takes the new camera's.
  pad_.LeftStick(20, -127);                           // under 15 degrees
  Frame();
  EXPECT_EQ(player_.mCameraYaw, before);
  pad_.LeftStick(70, -110);                           // over 15 degrees
  Frame();
  EXPECT_EQ(player_.mCameraYaw, static_cast<uint16_t>(camera.GetYaw()));
  EXPECT_EQ(player_.mHoldYaw, 0.0f);
  player_.HoldInputYaw();
  pad_.Release();
  Frame();
  EXPECT_EQ(player_.mHoldYaw, 0.0f) << "a neutral stick ends the hold too";
}

// A half-angle of 45 degrees is 8192 units. Each sector includes its upper end and not its lower:
// 0 covers -8191 to 8192, 3 covers 8193 to 24576, 1 covers -24575 to -8192, and 2 takes the rest
// across the wrap.
TEST_F(CPlayerCommandTest, StickSectorsEndWhereTheHalfAngleSays) {
  player_.mStickHalfAngle = 45.0f;
  player_.mInput.mStickPower[1] = 127;
  player_.mInput.mStickAngle[1] = 0;
  player_.mCameraYaw = 0;
  const int16_t w = player_.GetStickYaw();
  const struct Case {
    int b;  // yaw - stick yaw
    int sector;
  } cases[] = {{0, 0},      {8192, 0},   {8193, 3},  {-8191, 0}, {-8192, 1},  {24576, 3},
               {24577, 2},  {-24575, 1}, {-24576, 2}, {32767, 2}, {-32768, 2}};
  for (const Case& c : cases) {
    // The cast wraps the sum to 16 bits, so the difference from the stick yaw is c.b again even
    // when the sum overflows.
    EXPECT_EQ(player_.GetStickSectorToYaw(static_cast<int16_t>(c.b + w)), c.sector) << c.b;
  }
  player_.mYaw = w;
  EXPECT_EQ(player_.GetStickSector(), 0);
  EXPECT_EQ(player_.GetStickForeBack(), 0);
  player_.mYaw = static_cast<int16_t>(w + 0x8000);
  EXPECT_EQ(player_.GetStickForeBack(), 2);
  player_.mYaw = static_cast<int16_t>(w + 0x4000);
  // A quarter turn to the side is neither fore nor back and gives 4, the value GetStickSector
  // returns for a stick tilted as little as 10.
  EXPECT_EQ(player_.GetStickForeBack(), 4);
  player_.mInput.mStickPower[1] = 10;
  EXPECT_EQ(player_.GetStickSector(), 4);
}

// The numbers imply 2 points per press and 1 for a new stick quadrant: 2 + 2 + 1 = 5, then one
// more press makes 7.
TEST_F(CPlayerCommandTest, ButtonMashScoresPressesAndStickTurns) {
  player_.StartButtonMash(0, 5);
  uint8_t score = 0;
  pad_.Button(BTN_TRIANGLE, true);
  pad_.Button(BTN_CROSS, true);
  pad_.LeftStick(0, -127);
  pad_.Frame();
  player_.UpdatePadInput();
  EXPECT_EQ(player_.GetMashScore(), 5) << "two presses and a new quadrant";
  // A total equal to the goal is not enough; it has to be exceeded.
  EXPECT_FALSE(player_.UpdateButtonMash(&score));
  EXPECT_EQ(score, 5);
  pad_.Button(BTN_TRIANGLE, false);
  pad_.Button(BTN_CROSS, false);
  // A frame with the buttons up, while the stick stays where it was and so earns nothing more.
  pad_.Frame();
  pad_.Button(BTN_SQUARE, true);
  pad_.Frame();
  player_.UpdatePadInput();
  EXPECT_TRUE(player_.UpdateButtonMash(&score)) << "7 is over the goal of 5";
  // The score handed out is what was gained since the previous call: 5, then 2, then 0. The return
  // value goes by the total, so it stays true.
  EXPECT_EQ(score, 2);
  EXPECT_TRUE(player_.UpdateButtonMash(&score));
  EXPECT_EQ(score, 0);
}

}  // namespace
