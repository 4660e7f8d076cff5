/*
 * Drives the weapon-switch display one move at a time and checks what it shows, plays and keeps as
 * state. A request marks a side as running, and the following moves advance that side's animation
 * layer in layout 0, show the chosen weapon's icon for a while and then fade the frame. Because a
 * request only takes visible effect in the next move, the tests count frames exactly from the
 * request. The last test reaches the display through the player's pad input and the mediator
 * instead of calling it directly.
 */
#include "game/ui/hud/CUIDCockpit02.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/CSystemData.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/PlayerDataIndex.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/ScreenEnv.h"
#include "win32/WinDebugLog.h"

namespace {

using Switch = CUIDCockpit02;

class CUIDCockpit02Test : public ::testing::Test {
 protected:
  // The character number is global and one test sets it to 3, so it goes back to 0 for the tests
  // that follow.
  void TearDown() override { gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0); }
  // The four bytes are melee weapon 1 and 2, then gun 1 and 2, with 255 for an empty slot. The two
  // frames and the dropped sounds give each test a settled screen, so later frame and sound counts
  // start at its own request.
  Switch* Create(const uint8_t (&equipment)[4] = {0, 255, 5, 255}) {
    Switch* screen = Switch::Create(file_.get(), equipment);
    EXPECT_NE(screen, nullptr);
    env.Frames(2);  // identity matrices, then both sides cleared
    env.TakeSounds();
    return screen;
  }
  // Layout 0 is the frame; the icons follow it, guns in layouts 1 and 2 and melee weapons in 3 and
  // 4, each drawn by part 0.
  static bool IconShown(Switch* screen, int layout) { return screen->GetLayout(layout).GetModel()->IsPartVisible(0); }
  static bool FramePart(Switch* screen, int part) { return screen->GetLayout(0).GetModel()->IsPartVisible(part); }

  test::ScreenEnv env;
  test::LayoutRecord file_{formats::HudChunks()};
};

TEST_F(CUIDCockpit02Test, WeaponIdsMapToFiveIcons) {
  // Ids 0 to 4 keep their number, 5 to 9 start again at 0 (8 gives 3), and 10 to 14 give 4, 0, 1,
  // 0 and 0.
  const int icons[15] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 4, 0, 1, 0, 0};
  for (int id = 0; id < 15; ++id) EXPECT_EQ(Switch::ConvWeaponNo(id), icons[id]) << id;
  EXPECT_EQ(Switch::ConvWeaponNo(255), 0);
  // Made after the lookup of 255, so the single report counted below belongs to the out-of-range
  // id 20, which still gets icon 0.
  AssertRecorder asserts;
  EXPECT_EQ(Switch::ConvWeaponNo(20), 0);
  EXPECT_EQ(asserts.Count(), 1u);
  // Empty second weapons show the icons of weapons 1 and 6.
  Switch* screen = Create({3, 255, 8, 255});
  EXPECT_EQ(screen->mIcon[0], 3);
  EXPECT_EQ(screen->mIcon[1], 1);
  // Gun 8 gives 3. The empty slots give 1 although ConvWeaponNo(255) is 0, which shows that a
  // substitute weapon is used for them.
  EXPECT_EQ(screen->mIcon[2], 3);
  EXPECT_EQ(screen->mIcon[3], 1);
}

TEST_F(CUIDCockpit02Test, ASwitchShowsTheIconFromFrame8For60FramesThenFadesTheFrame) {
  Switch* screen = Create();
  screen->RequestSwitch(Switch::SIDE_MELEE, 1);
  env.Frame();
  const std::vector<rigs::PlayedSound> sounds = env.TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].entry, 12);
  EXPECT_EQ(sounds[0].request.pan, 64 + 16) << "the melee side plays on the right";
  EXPECT_TRUE(FramePart(screen, 0));
  EXPECT_TRUE(FramePart(screen, 1));
  EXPECT_FALSE(FramePart(screen, 2));
  // Frame 1, then one a move: frame 8 on the seventh move.
  env.Frames(5);
  // Six moves since the request: the animation starts at 1 and stands at 7, one short of the frame
  // that shows the icon.
  EXPECT_FALSE(IconShown(screen, 4));
  env.Frame();
  EXPECT_TRUE(IconShown(screen, 4)) << "melee weapon 2 is layout 4";
  EXPECT_FALSE(IconShown(screen, 3));
  env.Frames(60);
  EXPECT_TRUE(IconShown(screen, 4));
  env.Frame();
  EXPECT_FALSE(IconShown(screen, 4));
  EXPECT_EQ(screen->mSide[1].state, 4);
  env.Frame();
  // The first fading move takes 16 from 127 and leaves 111.
  EXPECT_EQ(screen->GetLayout(0).GetModel()->GetPart(0)->alpha, 0x7f - 16);
  env.Frames(6);
  EXPECT_EQ(screen->mSide[1].state, 0) << "frame 15 reached";
  EXPECT_FALSE(FramePart(screen, 0));
  // The alpha is back at full once the side is idle and its parts are hidden, so the faded value
  // does not stay in the model.
  EXPECT_EQ(screen->GetLayout(0).GetModel()->GetPart(0)->alpha, 0x7f);
}

TEST_F(CUIDCockpit02Test, TheExFormStopsTheOtherSideAndASecondRequestRestarts) {
  Switch* screen = Create();
  screen->RequestSwitch(Switch::SIDE_GUN, 0);
  env.Frames(3);
  screen->RequestSwitchEx(Switch::SIDE_MELEE, 0, 1);
  EXPECT_EQ(screen->mSide[0].state, 0) << "the gun side stops at once";
  env.Frame();
  // Layer 1 is the melee side; one move takes it from 16 to 17.
  EXPECT_FLOAT_EQ(screen->GetLayout(0).mDraw.GetFrame(1), 17.0f) << "mode 1 starts at frame 16";
  env.Frames(2);
  // This request comes while the same side is still running. Without a restart the layer would go
  // on past 17 instead of reading 2 after one move.
  screen->RequestSwitch(Switch::SIDE_MELEE, 0);
  env.Frame();
  EXPECT_FLOAT_EQ(screen->GetLayout(0).mDraw.GetFrame(1), 2.0f) << "restarted from frame 1";
}

// A weapon-form change has no picture: a running side goes on untouched, the log says so once and a
// direction other than forward or back is reported.
TEST_F(CUIDCockpit02Test, AFormChangeLeavesTheDisplayAndIsNotedOnce) {
  // The flag that limits the note to one is global. It is cleared so that the note can appear
  // here, and put back at the end.
  const uint8_t noted = gCockpit02FormNoted;
  gCockpit02FormNoted = 0;
  WinDebugLogClear();
  Switch* screen = Create();
  screen->RequestSwitch(Switch::SIDE_GUN, 1);
  env.Frames(3);
  const Switch::SSide before = screen->mSide[Switch::SIDE_GUN];
  AssertRecorder recorder;
  screen->NotifyForm(1, 0, 1);
  screen->NotifyForm(0, 1, 0);
  EXPECT_EQ(recorder.Count(), 0u);
  EXPECT_EQ(screen->mSide[Switch::SIDE_GUN].state, before.state);
  EXPECT_EQ(screen->mSide[Switch::SIDE_GUN].selected, 1);
  EXPECT_EQ(screen->mSide[Switch::SIDE_MELEE].state, 0);
  env.Frame();
  // Layer 0 is the gun side: it starts at 1 and has had four moves, three before the form changes
  // and one after.
  EXPECT_FLOAT_EQ(screen->GetLayout(0).mDraw.GetFrame(0), 5.0f) << "the gun side's animation runs on";
  const std::string& log = WinDebugLogText();
  const size_t note = log.find("weapon-form changes have no picture");
  EXPECT_NE(note, std::string::npos);
  // The first and last match are at the same place, so two form changes left exactly one note.
  EXPECT_EQ(note, log.rfind("weapon-form changes have no picture"));
  screen->NotifyForm(2, 0, 2);
  EXPECT_TRUE(recorder.From("game/CUIDCockpit02"));
  gCockpit02FormNoted = noted;
}

TEST_F(CUIDCockpit02Test, TheRivalAnimatesLayer1ForBothSides) {
  // With this character a gun request runs layer 1 and pans to 80, the values a melee request has
  // in the tests above.
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  Switch* screen = Create();
  screen->RequestSwitch(Switch::SIDE_GUN, 0);
  env.Frame();
  EXPECT_TRUE(FramePart(screen, 0));
  EXPECT_FALSE(FramePart(screen, 2));
  EXPECT_FLOAT_EQ(screen->GetLayout(0).mDraw.GetFrame(1), 2.0f);
  EXPECT_EQ(env.TakeSounds().at(0).request.pan, 64 + 16) << "layer 1 plays on the right";
}

// The player's own weapon switch reaches the display the game-main scene keeps for it: R2 the
// other melee weapon, L2 the other gun, each shown on its side with the icon of the weapon taken.
TEST_F(CUIDCockpit02Test, ThePlayersWeaponSwitchShowsOnTheDisplayTheSceneKeeps) {
  rigs::Room room;
  rigs::ScriptedPad pad;
  fake::PlayerData data;
  data.Status(PL_PARAM_SWITCH_COOLDOWN, 15.0f);
  CPlayer& player = *room.player;
  data.Give(&player);
  // Melee weapons 0 and 2, guns 5 and 6, as the mission record holds them.
  uint8_t equip[GAME_EQUIP_BYTES];
  // The defaults fill the whole record first; only the weapon ids are then replaced.
  SetDefaultEquip(equip);
  const uint8_t weapons[5] = {0, 2, 5, 6, 255};
  std::copy(weapons, weapons + 5, equip + EQUIP_OFS_WEAPON_ID);
  SPlayerStatus status{};
  MakeEquipSet(&status, equip);
  player.ReadStatus(status);
  TWorkRef<CUIDCockpit02> slot = Create({0, 2, 5, 6});
  // The mediator holds the address of the local reference, not the screen itself, so it has to be
  // cleared before slot goes out of scope.
  room.mediator.mppCockpit02 = &slot;
  test::SettlePad(pad);

  struct Case {
    const char* name;
    uint16_t press;
    int side;
    int iconLayout;  // the taken weapon's icon: 4 melee weapon 2, 2 gun 2
    int icon;
  } cases[] = {
      {"R2: melee weapon 2", PAD_R2, Switch::SIDE_MELEE, 4, 2},
      {"L2: gun 2", PAD_L2, Switch::SIDE_GUN, 2, 1},
  };
  for (const Case& c : cases) {
    // A frame with nothing held comes first, so the button counts as newly pressed.
    test::PadFrame(pad, player, 0);
    test::PadFrame(pad, player, c.press);
    player.CheckWeaponChange();
    ASSERT_EQ(slot.Get()->mSide[c.side].state, 1) << c.name;
    EXPECT_EQ(slot.Get()->mSide[c.side].selected, 1) << c.name;
    // Entries 1 and 3 are the second melee weapon and the second gun: weapon 2 gives icon 2,
    // weapon 6 gives icon 1.
    EXPECT_EQ(slot.Get()->mIcon[c.side == Switch::SIDE_MELEE ? 1 : 3], c.icon) << c.name;
    env.Frames(7);
    EXPECT_TRUE(IconShown(slot.Get(), c.iconLayout)) << c.name;
    // The layout before it holds the first weapon of the same side, which must stay hidden.
    EXPECT_FALSE(IconShown(slot.Get(), c.iconLayout - 1)) << c.name;
  }
  room.mediator.mppCockpit02 = nullptr;
}

}  // namespace
