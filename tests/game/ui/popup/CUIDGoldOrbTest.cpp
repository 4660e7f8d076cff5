/*
 * Plays the continue dialog from its files on disc to its final result, with real loading, pad
 * input, messages and music around it. Depending on the orb mode and the number of orbs held, the
 * dialog first asks a yes/no question or goes straight to a menu whose rows each need a
 * confirmation. The tests wait for a given step, press buttons and then read the result, the orb
 * count and the sounds. A result other than 0 is final, and the orb is paid by then. The dialog
 * stays until its owner removes it.
 */
#include "game/ui/popup/CUIDGoldOrb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/ui/popup/CUIDSmorkBg.h"
#include "game/core/GameTables.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "low/CriAdx.h"
#include "tests/support/PlayerVolume.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"
#include "formats/PackWriter.h"
#include "rigs/FakeRoom.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

using Pad = test::MenuPad;

constexpr int kLayoutDisc = 10;
// Item ids of the gold and yellow orbs.
constexpr int kGold = 5;
constexpr int kYellow = 6;
constexpr int kSmokeDisc = 12;

// The dialog's file: backdrop and digits (3 parts), the orb panel (4 parts, 5 joints), the
// questions and menus (12 parts), and the panel's 80-frame motion.
std::vector<formats::Bytes> DialogFile(int panelJoints = 5) {
  // Each layout model is followed by its textures, and the motion comes last. The joint count is a
  // parameter so that a test can build a panel the dialog refuses.
  const formats::Bytes textures = formats::SolidTexturePackage(1, 0x80808080);
  return {formats::LayoutModel(1, 3),           textures, formats::LayoutModel(panelJoints, 4), textures,
          formats::LayoutModel(1, 12), textures, formats::LayoutMotion(80.0f)};
}

class CUIDGoldOrbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Files 10 and 11 the dialog (yellow-orb and gold-orb modes), 12 the smoke background.
    formats::PackWriter pack;
    // The position in the pack is the file number, so the unused numbers before 10 need entries
    // too.
    for (int i = 0; i < 13; ++i) {
      if (i == kLayoutDisc || i == kLayoutDisc + 1) {
        pack.AddEntry(formats::PackageOfItems(dialog_));
      } else if (i == kSmokeDisc) {
        pack.AddEntry(formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}));
      } else {
        pack.AddEntry(16);
      }
    }
    install_.WriteFile("data/GData.pak", pack.Build());
    // The row has one pair for each of 11 languages, file 10 for yellow-orb mode and file 11 for
    // gold-orb mode, so the language makes no difference here.
    std::string dialog = "293 langselect";
    for (int language = 0; language < 11; ++language) dialog += " 0:10 0:11";
    install_.WriteText("data2/gametables.txt", "[file-ids]\n" + dialog + "\n820 fixed 0:12\n");
    // The tables and the archive are reset after the new files are written, so that nothing from
    // an earlier install is used.
    GameTablesReset();
    WinAfsReset();
    AfsInit();
    gLoadCtrl.Init();
    ASSERT_TRUE(gMessageMgr.Init());
    // The message bytes live in a member, so they last until TearDown has closed the message
    // manager.
    text_ = formats::WriteMessageFile({{12601, {"hint"}}});
    ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
    room_.world.mpBgmMgr = &bgm_;
    // One death is below the third, at which the hint would come before the question or menu.
    gSystemData.SetI32(SYSTEM_DATA_DEATHS, 1);
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    WinAfsReset();
    gMessageMgr.Exit();
    GameTablesReset();
    // Mode, deaths and all other system data are global, so the whole record goes back to its
    // defaults.
    gSystemData = CSystemData();
    // The question's music-volume fade ends with the test.
    test::StopVolumeFades();
  }

  // One frame: the load queue, the load control, then the pad and the screens.
  void Frame() {
    AfsUpdate();
    gLoadCtrl.Update();
    pad.Frame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until the condition holds (at most 400); false when it never does.
  bool Until(const std::function<bool()>& done) {
    // The condition is tested before each frame, so one that already holds costs no frame; the
    // limit ends the wait when it never comes true.
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Press(Pad::Button button) {
    // One press takes two frames, one held and one released, so that the next press of the same
    // button counts as new. Checks after it see the dialog two frames later.
    pad.Hold(button, true);
    Frame();
    pad.Hold(button, false);
    Frame();
  }
  CUIDGoldOrb* Start(bool goldMode, uint8_t orbs) {
    // Mode and orb count are set before the dialog is made, because they decide which file it
    // loads and what it asks first.
    gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, goldMode ? 1 : 0);
    room_.world.SetItemCount(goldMode ? kGold : kYellow, orbs);
    CUIDGoldOrb* dialog = CUIDGoldOrb::Create();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  static bool Visible(CUIDGoldOrb* dialog, int layout, int part) {
    return dialog->GetLayout(layout).GetModel()->IsPartVisible(part);
  }
  // Waits until the dialog asks its yes/no question or its menu (the step in which input counts).
  bool UntilAsking(CUIDGoldOrb* dialog, int subStep) {
    // Sub-step 5 is the gold-orb question, 7 the menu with the restart point as its first row, and
    // 10 the two-row menu shown without yellow orbs. Confirming a row happens in sub-step 8 when
    // it is reached from 7.
    return Until([&] { return dialog->mStep[0] == 2 && dialog->mStep[1] == subStep; });
  }
  int Result(CUIDGoldOrb* dialog) {
    // If no result comes within the limit this returns 0, which fails the caller's comparison.
    Until([&] { return dialog->GetResult() != 0; });
    return dialog->GetResult();
  }

  std::vector<formats::Bytes> dialog_ = DialogFile();
  rigs::TempInstall install_;
  test::ScreenEnv env;
  Pad pad{env};
  rigs::Room room_;
  CGameBgmMgr bgm_;
  std::string text_;
};

TEST_F(CUIDGoldOrbTest, AGoldOrbRevivesOnTheSpotAndIsPaidWhenTheDialogEnds) {
  CUIDGoldOrb* dialog = Start(true, 3);
  ASSERT_TRUE(UntilAsking(dialog, 5));
  EXPECT_EQ(dialog->mYesNoCursor, 1) << "the question starts on No";
  EXPECT_TRUE(Visible(dialog, 2, 0));
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetMode(), CCriAdxFader::MODE_FADE_TO) << "the music down to 50";
  EXPECT_EQ(dialog->mOrbShown, 3);
  env.TakeSounds();
  Press(Pad::LEFT);
  EXPECT_EQ(dialog->mYesNoCursor, 0);
  Press(Pad::DECIDE);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 28}));
  EXPECT_EQ(dialog->mOrbShown, 2) << "the count shown drops as the panel closes";
  // The number on the panel has already dropped to 2, but the result stays 0 until the closing
  // work is done; only then is the world's count checked.
  EXPECT_EQ(dialog->GetResult(), 0) << "not final while the tasks run";
  EXPECT_EQ(Result(dialog), 1);
  EXPECT_EQ(room_.world.GetItemCount(kGold), 2);
  EXPECT_EQ(room_.world.mItemUseTotal, 500);
  EXPECT_FALSE(test::ScreenEnv::Drawn(dialog));
}

// The first fader of each music channel holds the player's volume (level 2: 26%): the question
// dips it to half of that, and the answer brings it back to that volume, not to full.
TEST_F(CUIDGoldOrbTest, TheQuestionHalvesThePlayersMusicVolumeAndTheAnswerGivesItBack) {
  const test::PlayerVolume volume(2);
  const auto music = [](int channel) { return gCriAdx.GetStream(channel).GetFader(0).GetCurrent(); };
  // Advances the sound alone, so the faders can reach their targets while the dialog stands still.
  const auto step = [](int frames) {
    for (int i = 0; i < frames; ++i) gCriAdx.Update();
  };
  CUIDGoldOrb* dialog = Start(true, 3);
  ASSERT_TRUE(UntilAsking(dialog, 5));
  step(30);
  // Half of 26, on both music channels.
  EXPECT_EQ(music(0), 13);
  EXPECT_EQ(music(1), 13);
  Press(Pad::CANCEL);
  step(20);
  EXPECT_EQ(music(0), 26) << "back to the player's volume";
  EXPECT_EQ(music(1), 26);
}

TEST_F(CUIDGoldOrbTest, WithoutAGoldOrbTheMenuComesAtOnceWithTheContinueMusic) {
  CUIDGoldOrb* dialog = Start(true, 0);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  // One bit for each row that can be chosen: 7 is all three, while the menu without yellow orbs
  // has 3, its first two.
  EXPECT_EQ(dialog->mRowMask, 7);
  EXPECT_FALSE(Visible(dialog, 2, 0)) << "no question";
  EXPECT_EQ(bgm_.GetChannels().requested[0], 34);
  // Cancel at the menu only sounds.
  env.TakeSounds();
  Press(Pad::CANCEL);
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{19});
  EXPECT_EQ(dialog->mStep[1], 7);
  // The second row, decide: the confirmation starts on No; decide at once answers No.
  Press(Pad::DOWN);
  EXPECT_EQ(dialog->mMenuCursor, 1);
  Press(Pad::DECIDE);
  EXPECT_EQ(dialog->mStep[1], 8);
  EXPECT_EQ(dialog->mYesNoCursor, 1);
  Press(Pad::DECIDE);
  EXPECT_EQ(dialog->mStep[1], 7) << "No: back to the row choice";
  // Cancel at a confirmation returns to the row choice too.
  Press(Pad::DECIDE);
  Press(Pad::CANCEL);
  EXPECT_EQ(dialog->mStep[1], 7);
  // In order: cursor down 2, row decided 4, No 3, row decided 4, cancel 3.
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 4, 3, 4, 3}));
  // The cursor is still on the second row after both refusals, so this confirms that row, and LEFT
  // moves from No to Yes.
  Press(Pad::DECIDE);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  EXPECT_EQ(Result(dialog), 3);
}

TEST_F(CUIDGoldOrbTest, RefusingTheGoldOrbAndContinuingFromTheRestartPointTakesNoOrb) {
  CUIDGoldOrb* dialog = Start(true, 3);
  ASSERT_TRUE(UntilAsking(dialog, 5));
  Press(Pad::DECIDE);  // No
  ASSERT_TRUE(UntilAsking(dialog, 7));
  // The first row, the restart point. In gold-orb mode it costs nothing, so the count stays at 3
  // and the use total at 0.
  Press(Pad::DECIDE);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  EXPECT_EQ(Result(dialog), 2);
  EXPECT_EQ(room_.world.GetItemCount(kGold), 3);
  EXPECT_EQ(room_.world.mItemUseTotal, 0);
}

TEST_F(CUIDGoldOrbTest, AYellowOrbPaysForContinuingFromTheRestartPoint) {
  CUIDGoldOrb* dialog = Start(false, 5);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  EXPECT_TRUE(Visible(dialog, 0, 1)) << "the count shows on the first row";
  Press(Pad::DOWN);
  EXPECT_FALSE(Visible(dialog, 0, 1)) << "and hides on the others";
  Press(Pad::UP);
  Frame();
  EXPECT_TRUE(Visible(dialog, 0, 1));
  Press(Pad::DECIDE);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  EXPECT_EQ(Result(dialog), 2);
  EXPECT_EQ(room_.world.GetItemCount(kYellow), 4);
  // One orb adds 500 to the use total, the same as the gold orb in the first test.
  EXPECT_EQ(room_.world.mItemUseTotal, 500);
}

TEST_F(CUIDGoldOrbTest, WithoutYellowOrbsTheTwoRowsGiveResults3And4) {
  for (int row = 0; row < 2; ++row) {
    CUIDGoldOrb* dialog = Start(false, 0);
    ASSERT_TRUE(UntilAsking(dialog, 10));
    EXPECT_EQ(dialog->mRowMask, 3);
    if (row == 1) Press(Pad::DOWN);
    Press(Pad::DECIDE);
    Press(Pad::LEFT);
    Press(Pad::DECIDE);
    // The restart-point row, which gives 2, is not offered here, so the first row gives 3 and the
    // second 4.
    EXPECT_EQ(Result(dialog), 3 + row);
    // The kill takes two frames to remove the dialog and its background, so the second round
    // starts without them.
    dialog->RequestKill();
    Frame();
    Frame();
  }
}

TEST_F(CUIDGoldOrbTest, AnEmptyRowMaskKeepsTheCursor) {
  CUIDGoldOrb* dialog = Start(true, 0);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  // With no row allowed, the search for the next one has to end without a hit: the cursor stays on
  // 2 and no move sound plays.
  dialog->mRowMask = 0;
  dialog->mMenuCursor = 2;
  env.TakeSounds();
  Press(Pad::DOWN);
  Press(Pad::UP);
  EXPECT_EQ(dialog->mMenuCursor, 2);
  EXPECT_TRUE(env.TakeSoundNumbers().empty());
}

TEST_F(CUIDGoldOrbTest, TheHintComesAtTheThirdDeathOnlyUntilDismissed) {
  gSystemData.SetI32(SYSTEM_DATA_DEATHS, 2);
  CUIDGoldOrb* dialog = Start(true, 0);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  EXPECT_EQ(dialog->GetHintState(), 0) << "no hint at the second death";
  dialog->RequestKill();
  Frame();
  Frame();

  gSystemData.SetI32(SYSTEM_DATA_DEATHS, 3);
  dialog = Start(true, 0);
  // State 2 means the hint is on the screen; the dialog waits in sub-step 1 and does not reach the
  // menu until decide is pressed.
  ASSERT_TRUE(Until([&] { return dialog->GetHintState() == 2; }));
  EXPECT_EQ(env.TakeSoundNumbers().back(), 30);
  Frames(5);
  EXPECT_EQ(dialog->mStep[1], 1) << "the hint stays until decide";
  Press(Pad::DECIDE);
  // Dismissing the hint sets this bit in the world's progress.
  EXPECT_EQ(room_.world.mProgress & 0x100000, 0x100000u);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  dialog->RequestKill();
  Frame();
  Frame();

  gSystemData.SetI32(SYSTEM_DATA_DEATHS, 4);
  dialog = Start(true, 0);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  EXPECT_EQ(dialog->GetHintState(), 0) << "shown once per game";
  dialog->RequestKill();
  Frame();
  Frame();

  // A retry starts the mission again from the game's record: still no hint.
  room_.world.LoadRecord(gSystemData);
  gSystemData.SetI32(SYSTEM_DATA_DEATHS, 5);
  dialog = Start(true, 0);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  EXPECT_EQ(dialog->GetHintState(), 0) << "shown once per game, a retry too";
}

TEST_F(CUIDGoldOrbTest, ADialogThatCannotBeSetUpContinuesFromTheRestartPointWithoutAnOrb) {
  // The pack is built from dialog_ in SetUp, so the fixture is taken down and set up again to put
  // the model with 6 joints instead of 5 on disc.
  dialog_ = DialogFile(6);
  TearDown();
  SetUp();
  CUIDGoldOrb* dialog = Start(true, 3);
  AssertRecorder asserts;
  ASSERT_TRUE(Until([&] { return dialog->GetResult() != 0; }));
  // The same result as continuing from the restart point, so the owner gets a usable answer and no
  // orb is taken.
  EXPECT_EQ(dialog->GetResult(), 2);
  EXPECT_TRUE(asserts.From("game/CUIDGoldOrb"));
  EXPECT_EQ(room_.world.GetItemCount(kGold), 3);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 1) << "no smoke background; the owner removes the dialog";
}

TEST_F(CUIDGoldOrbTest, RemovingTheDialogRemovesItsSmokeBackgroundAndReleasesItsFiles) {
  CUIDGoldOrb* dialog = Start(true, 0);
  ASSERT_TRUE(UntilAsking(dialog, 7));
  // The dialog and its smoke background.
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 2);
  ASSERT_NE(dialog->mpSmoke, nullptr);
  // Only the dialog is told to end. The empty list and the idle load control show that it takes
  // its background along and lets go of its files.
  dialog->RequestKill();
  Frame();
  Frame();
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
}

}  // namespace
