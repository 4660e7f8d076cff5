/*
 * Runs the player's gauge display against a faked room and checks what it draws. A test writes
 * vitality, orbs or style straight into the room's player, steps whole frames, then reads the
 * result back from the display's layouts: which model parts are visible, where joint 1 stands, and
 * the alpha, colour and texture window of a part. Nothing written to the room shows before the
 * next frame, so the order is write, step, check. The later tests drive the timer and the counter,
 * first by direct calls and then through event script commands.
 */
#include "game/ui/hud/CUIDCockpit00.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/CCustomizeData.h"
#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkRate.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/GuardGauge.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/PlayerPad.h"
#include "game/event/CEventMission.h"
#include "rigs/FakeRoom.h"
#include "game/stage/break/CStageSetBreak.h"
#include "formats/DemoPackageWriter.h"
#include "formats/EventScriptWriter.h"
#include "tests/support/ScreenEnv.h"

namespace {

using HUD = CUIDCockpit00;

// The digit whose glyph a part shows: the cell of its texture window.
int Digit(CUIDLayout& layout, int part) {
  // Five cells of 24 by 40 a row, and the material holds the window at 16 times the cell. Digit 7
  // is the third cell of the second row, (48, 40), so it matches u 768 and v 640.
  static const int16_t cells[10][2] = {{0, 0}, {24, 0}, {48, 0}, {72, 0}, {96, 0}, {0, 40}, {24, 40}, {48, 40}, {72, 40}, {96, 40}};
  const SMdlMaterial& material = layout.GetModel()->GetPart(part)->materials[0];
  for (int d = 0; d < 10; ++d) {
    if (material.u == cells[d][0] * 16 && material.v == cells[d][1] * 16) return d;
  }
  // No cell matches: -1 keeps a wrong window from being read as the digit 0.
  return -1;
}

// Holds the screen, the room and a generated layout file. The vitality starts full at 6000 of
// 6000, so a test that lowers it makes a hit on its first frame after Create.
class CUIDCockpit00Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame counts and the clock values in these tests are worked out at 60 frames a second.
    gSystemData.SetFrameRate(60);
    SetHp(6000.0f);
    SetHpMax(6000.0f);
  }
  void TearDown() override {
    // The works end here, while the room and the layout file are still alive: the members are
    // destroyed only after TearDown. The system data is put back after that for the next test.
    test::ScreenEnv::EndAllWorks();
    gSystemData = CSystemData();
  }
  HUD* Create(CCustomizeData* custom = nullptr) {
    HUD* hud = HUD::Create(file_.get(), custom);
    // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
    // that returns a pointer.
    EXPECT_NE(hud, nullptr);
    env.Frame();  // Init
    env.Frame();  // the first running frame
    return hud;
  }
  static bool Visible(HUD* hud, int layout, int part) { return hud->GetLayout(layout).GetModel()->IsPartVisible(part); }
  // Both ends of the part range are included.
  static int CountVisible(HUD* hud, int layout, int first, int last) {
    int count = 0;
    for (int part = first; part <= last; ++part) count += Visible(hud, layout, part) ? 1 : 0;
    return count;
  }
  // Joint 1 is the part of a layout that moves or stretches: m[3][0] of its local matrix is its x
  // position, m[0][0] its x scale. The frames use the first, the bars the second.
  static const SMdlJoint& Joint1(HUD* hud, int layout) { return hud->GetLayout(layout).GetModel()->GetJoints()[1]; }
  // The player's vitality and its maximum.
  void SetHp(float hp) { room_.player->mDamageResult.hp = hp; }
  void SetHpMax(float hp) { room_.player->mStatusBlock.calc.hp = hp; }

  test::ScreenEnv env;
  rigs::Room room_;
  test::LayoutRecord file_{formats::HudChunks()};
};

// A row has ten segments of 1000 vitality each, and its bar is scaled by the row's own share of
// 10000. The three maxima tried are the last value of one row, one full segment into the second,
// and the smallest step over the border.
TEST_F(CUIDCockpit00Test, AMaximumOf10000FillsOneRowAndAbove10000ASecondRowStarts) {
  SetHp(10000.0f);
  SetHpMax(10000.0f);
  HUD* hud = Create();
  // The frame model's end cap (joint 1) stands 10 to the right of its root.
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME, 0, 9), 10);
  EXPECT_TRUE(Visible(hud, HUD::LAYOUT_HP_FRAME, 10));
  EXPECT_FLOAT_EQ(Joint1(hud, HUD::LAYOUT_HP_FRAME).local.m[3][0], 10.0f) << "at the origin";
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME2, 0, 10), 0);
  EXPECT_FLOAT_EQ(Joint1(hud, HUD::LAYOUT_HP_BAR).local.m[0][0], 1.0f);
  // With one row the charge gauge rests at y 0. A second row pushes it by -12.9189, the same
  // distance that separates the two rows.
  EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_DREADFIRE).mRoot.mTrans.y, 0.0f);

  // 11000: the second row at one segment, its end cap at 10 - 207.7667.
  SetHp(11000.0f);
  SetHpMax(11000.0f);
  env.Frame();
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME, 0, 10), 11);
  EXPECT_TRUE(Visible(hud, HUD::LAYOUT_HP_FRAME2, 0));
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME2, 1, 9), 0);
  EXPECT_TRUE(Visible(hud, HUD::LAYOUT_HP_FRAME2, 10));
  EXPECT_FLOAT_EQ(Joint1(hud, HUD::LAYOUT_HP_FRAME2).local.m[3][0], 10.0f - 207.7667f);
  EXPECT_FLOAT_EQ(Joint1(hud, HUD::LAYOUT_HP_BAR).local.m[0][0], 1.0f);
  // The second bar carries what lies above 10000: 1000 / 10000 = 0.1.
  EXPECT_NEAR(Joint1(hud, HUD::LAYOUT_HP_BAR2).local.m[0][0], 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_DREADFIRE).mRoot.mTrans.y, -12.9189f);
  // 10001 gives a second row without a segment: 1 x 0.0001 x 10 + 0.1 is below 1.
  SetHpMax(10001.0f);
  env.Frame();
  // Only the maximum was lowered, the vitality is still 11000: the segments go by the maximum. The
  // end cap stays, as the second row itself still exists.
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME2, 0, 9), 0);
  EXPECT_TRUE(Visible(hud, HUD::LAYOUT_HP_FRAME2, 10));
}

// The parts shown are written only when what they show changes: they follow a change back as well.
TEST_F(CUIDCockpit00Test, TheShownSegmentsAndChargeUnitsFollowTheirValuesBackAndForth) {
  SetHp(11000.0f);
  SetHpMax(11000.0f);
  HUD* hud = Create();
  ASSERT_TRUE(Visible(hud, HUD::LAYOUT_HP_FRAME2, 0));
  // Down from two rows to one: what the second row showed has to be taken away again, not just
  // left unwritten.
  SetHp(6000.0f);
  SetHpMax(6000.0f);
  env.Frame();
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME, 0, 9), 6);
  EXPECT_TRUE(Visible(hud, HUD::LAYOUT_HP_FRAME, 10));
  // Frame, bar and lag bar of the second row are separate layouts, so each is checked over its
  // full number of parts.
  for (int layout : {HUD::LAYOUT_HP_FRAME2, HUD::LAYOUT_HP_BAR2, HUD::LAYOUT_HP_LAG2}) {
    const int parts = hud->GetLayout(layout).GetModel()->GetPartNum();
    EXPECT_EQ(CountVisible(hud, layout, 0, parts - 1), 0) << "the second row hidden again: " << layout;
  }
  SetHpMax(8000.0f);
  env.Frame();
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_HP_FRAME, 0, 9), 8);

  // The charge overlay: one part a charged unit, all hidden once the charge has faded out.
  const int chargeParts = hud->GetLayout(HUD::LAYOUT_CHARGE).GetModel()->GetPartNum();
  room_.player->mDtChargeDisplay = 1.0f;
  // Up and then down again, so that a unit which was lit has to go out. The min allows for a model
  // with fewer parts than there are units.
  for (int units : {1, 3, 2}) {
    room_.player->mDtChargeUnits = units;
    env.Frame();
    env.Frame();
    EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_CHARGE, 0, chargeParts - 1), std::min(units, chargeParts)) << units;
  }
  room_.player->mDtChargeDisplay = 0.0f;
  room_.player->mDtChargeUnits = 0;
  // The overlay fades rather than vanishing with the value, so the check waits fifteen frames
  // before it expects the parts hidden.
  for (int f = 0; f < 15; ++f) env.Frame();
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_CHARGE, 0, chargeParts - 1), 0);
}

TEST_F(CUIDCockpit00Test, HitsShakeTheGaugeByTheirDamage) {
  struct Case {
    float damage;
    float frames;
    int amplitude;
  };
  // The damages sit on both sides of the limits: below 50 the amplitude is 3, from 50 it is 5, and
  // from 1000 it is 10 with the shake lasting 15 frames instead of 5.
  const Case cases[] = {{49.0f, 5.0f, 3}, {50.0f, 5.0f, 5}, {999.0f, 5.0f, 5}, {1000.0f, 15.0f, 10}};
  HUD* hud = Create();
  float hp = 6000.0f;
  for (const Case& c : cases) {
    // The hits add up on one display: the vitality runs 5951, 5901, 4902, 3902. The display takes
    // the damage from the difference to the frame before.
    hp -= c.damage;
    SetHp(hp);
    env.Frame();
    // The frame that notices the hit already counts one off: 5 reads as 4, and 15 as 14.
    EXPECT_FLOAT_EQ(hud->mShakeTimer, c.frames - 1.0f) << c.damage;
    EXPECT_EQ(hud->mShakeAmp, c.amplitude) << c.damage;
    const float y = hud->GetLayout(HUD::LAYOUT_HP_FRAME).mRoot.mTrans.y;
    EXPECT_LT(std::abs(y), static_cast<float>(c.amplitude)) << c.damage;
    // Both rows take the same shake offset, so the distance between them stays fixed while they
    // move.
    EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_HP_FRAME2).mRoot.mTrans.y, y - 12.9189f);
    // Longer than the longest shake of 15 frames, so the next case starts from rest.
    env.Frames(20);
    EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_HP_FRAME).mRoot.mTrans.y, 0.0f) << "the shake has ended";
  }
}

// The root matrices are built from the root transforms every frame: while a hit shakes the gauge
// they follow it, and after the shake they stand still at the rest place.
TEST_F(CUIDCockpit00Test, TheRootMatricesFollowTheShakenTransformsFrameByFrame) {
  HUD* hud = Create();
  // Row 3 of a matrix holds its translation. A matrix built before the shake was applied would be
  // a frame behind its transform and fail here.
  const auto expectRootsAtTransforms = [hud](int frame) {
    for (int layout : {HUD::LAYOUT_HP_FRAME, HUD::LAYOUT_HP_FRAME2, HUD::LAYOUT_DREADFIRE}) {
      const CTransform& root = hud->GetLayout(layout).mRoot;
      EXPECT_FLOAT_EQ(root.mMatrix.m[3][0], root.mTrans.x) << "frame " << frame << " layout " << layout;
      EXPECT_FLOAT_EQ(root.mMatrix.m[3][1], root.mTrans.y) << "frame " << frame << " layout " << layout;
    }
  };
  SetHp(5000.0f);  // 1000 damage: fifteen frames of shaking by up to 10
  // One frame's offset may happen to be 0, so the movement is looked for over the whole run.
  // Without this check a gauge that never moved would pass the comparison too.
  bool moved = false;
  for (int frame = 0; frame < 20; ++frame) {
    env.Frame();
    expectRootsAtTransforms(frame);
    moved = moved || hud->GetLayout(HUD::LAYOUT_HP_FRAME).mRoot.mMatrix.m[3][1] != 0.0f;
  }
  EXPECT_TRUE(moved) << "the shake moved the gauge";
  EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_HP_FRAME).mRoot.mMatrix.m[3][1], 0.0f);
  // The second row rests at its offset even though a maximum of 6000 leaves it hidden.
  EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_HP_FRAME2).mRoot.mMatrix.m[3][1], -12.9189f);
}

// The lag bar goes through states: it holds the old value after a hit, drains in state 2, and is
// back in state 0 once it has caught up. Each hit starts the hold of 60 frames again, up to a
// total of 300.
TEST_F(CUIDCockpit00Test, TheLagBarHoldsAfterTheLastHitThenDrainsBy20) {
  HUD* hud = Create();
  SetHp(5000.0f);
  env.Frame();  // the hit
  env.Frames(60);
  EXPECT_FLOAT_EQ(hud->mLag.value, 6000.0f) << "held for 60 frames after the hit";
  // Two frames for one step of 20: the first only switches to the drain, the second lowers the
  // value.
  env.Frames(2);
  EXPECT_FLOAT_EQ(hud->mLag.value, 5980.0f) << "draining 20 a frame";
  // 49 steps of 20 are 980, which takes 5980 to exactly 5000. Equal is not yet below the vitality,
  // so the state is still 2 and one more frame is needed to end the drain.
  env.Frames(49);
  EXPECT_FLOAT_EQ(hud->mLag.value, 5000.0f);
  EXPECT_EQ(hud->mLag.state, 2);
  env.Frame();
  EXPECT_FLOAT_EQ(hud->mLag.value, 5000.0f) << "snapped to the vitality once below it";
  EXPECT_EQ(hud->mLag.state, 0);

  // Hits every 30 frames hold the bar for at most 300 frames.
  float hp = 5000.0f;
  int frames = 0;
  do {
    // Hits come on passes 0, 30, 60 and so on, twice as often as the 60 frames of hold need, so
    // the hold alone would not run out. The limit of 400 ends the loop if the drain does not
    // start.
    if (frames % 30 == 0) SetHp(hp -= 10.0f);
    env.Frame();
    ++frames;
  } while (hud->mLag.state != 2 && frames < 400);
  EXPECT_EQ(frames, 302) << "the first hit's frame, 300 of hold, the switch to the drain";
  // The bar still stands at the value from before the first of these hits, as the switching frame
  // does not drain.
  EXPECT_FLOAT_EQ(hud->mLag.value, 5000.0f);

  // Healing snaps the bar to the new value.
  SetHp(5500.0f);
  env.Frame();
  EXPECT_FLOAT_EQ(hud->mLag.value, 5500.0f);
}

// Each orb stands for 1000: a maximum of 4000 gives four frames, and 2500 gives fills of 1, 1 and
// 0.5. Parts 11 to 20 are the frames and parts 1 to 10 the fills, so mFill[2] belongs to part 3.
TEST_F(CUIDCockpit00Test, ThePartlyChargedOrbIsDrawnAtItsFill) {
  room_.player->mDtGauge = 2500.0f;
  room_.player->mDtGaugeMax = 4000.0f;
  HUD* hud = Create();
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_DREADFIRE, 11, 20), 4) << "four orb frames";
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_DREADFIRE, 1, 10), 3) << "three fills";
  EXPECT_TRUE(Visible(hud, HUD::LAYOUT_DREADFIRE, 0)) << "the decoration from three orbs on";
  EXPECT_FLOAT_EQ(hud->mFill[0], 1.0f);
  EXPECT_FLOAT_EQ(hud->mFill[1], 1.0f);
  EXPECT_FLOAT_EQ(hud->mFill[2], 0.5f);
  const CModel* gauge = hud->GetLayout(HUD::LAYOUT_DREADFIRE).GetModel();
  // 127 x 0.5 is 63.5, cut to 63.
  EXPECT_EQ(gauge->GetPart(3)->alpha, 63) << "half the display's alpha";
  EXPECT_EQ(gauge->GetPart(1)->alpha, 127);
}

TEST_F(CUIDCockpit00Test, TheOrbCounterShowsUpTo999999) {
  struct Case {
    int32_t orbs;
    int digits;
    int32_t shown;
    float frameEnd;
  };
  // 9 and 10 lie on either side of a new digit, 0 still shows one digit, and 1000000 is held at
  // 999999. The frame's end moves left as digits are added.
  const Case cases[] = {{0, 1, 0, 194.793f}, {9, 1, 9, 194.793f}, {10, 2, 10, 181.4894f}, {123456, 6, 123456, 127.7943f},
                        {1000000, 6, 999999, 127.7943f}};
  HUD* hud = Create();
  for (const Case& c : cases) {
    room_.world.mRedOrb = c.orbs;
    // One frame is enough for each case: the count jumps to its new value and does not roll up to
    // it.
    env.Frame();
    EXPECT_EQ(hud->mOrbCount, c.shown) << c.orbs;
    EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_ORBS, 0, 5), c.digits) << c.orbs;
    int32_t value = 0;
    // Part 0 is the ones digit, so the number is put together from the highest part down: for 10,
    // part 1 gives 1 and part 0 then makes 1 x 10 + 0.
    for (int i = c.digits - 1; i >= 0; --i) value = value * 10 + Digit(hud->GetLayout(HUD::LAYOUT_ORBS), i);
    EXPECT_EQ(value, c.shown) << c.orbs;
    EXPECT_FLOAT_EQ(Joint1(hud, HUD::LAYOUT_ORBS).local.m[3][0], c.frameEnd) << c.orbs;
  }
}

TEST_F(CUIDCockpit00Test, TheDisplayFadesOut90FramesAfterTheLastActivity) {
  HUD* hud = Create();
  SetHp(5990.0f);
  env.Frame();  // the last activity
  EXPECT_EQ(hud->mAlpha, 127);
  // The hold covers these 90 frames in full; the fade starts on the frame after them.
  env.Frames(90);
  EXPECT_EQ(hud->mAlpha, 127);
  env.Frame();
  EXPECT_EQ(hud->mAlpha, 124) << "3 a frame once the hold is below 0";
  env.Frames(10);
  // 124 - 10 x 3 = 94. The parts of the layouts carry the same alpha, as the next check shows.
  EXPECT_EQ(hud->mAlpha, 94);
  EXPECT_EQ(hud->GetLayout(HUD::LAYOUT_HP_FRAME).GetModel()->GetPart(0)->alpha, 94);
  SetHp(5900.0f);
  env.Frame();
  EXPECT_EQ(hud->mAlpha, 127) << "a hit brings it back at once";
  EXPECT_EQ(hud->GetLayout(HUD::LAYOUT_STYLE).GetModel()->GetPart(0)->alpha, 127);
  // Live enemies keep it shown.
  rigs::TestEnemy enemy;
  rigs::SetEnemies({&enemy});
  // Far past the 90 frames of hold, so without the enemy the display would have faded.
  env.Frames(200);
  EXPECT_EQ(hud->mAlpha, 127);
}

TEST_F(CUIDCockpit00Test, WithCustomizeDataOnlyTheGaugesStyleAndOrbsAreBuilt) {
  CCustomizeData custom;
  // The values set here, not those of the room's player, are what the display has to show.
  custom.mStatus.hp = custom.mStatus.hpMax = 8000.0f;
  custom.mRedOrb = 42;
  custom.mStatus.style = 3;
  custom.mStatus.styleExp = 15000.0f;
  HUD* hud = Create(&custom);
  EXPECT_FALSE(hud->GetLayout(HUD::LAYOUT_TIMER).IsSet());
  EXPECT_FALSE(hud->GetLayout(HUD::LAYOUT_AURA).IsSet());
  EXPECT_EQ(hud->mOrbCount, 42);
  EXPECT_EQ(hud->mStyleNo, 3) << "style 3 shows icon 3";
  // 15000 of 30000: int((0.5 + 0.09) x 10) = 5 segments; level 0: one pip.
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_STYLE, 0, 9), 5);
  // Parts 11 to 13 are the pips of the style level; parts 0 to 9 before them are the segments of
  // the experience bar.
  EXPECT_EQ(CountVisible(hud, HUD::LAYOUT_STYLE, 11, 13), 1);
  // The owner keeps the gauges shown.
  hud->mGaugesShown = 1;
  env.Frames(200);
  EXPECT_EQ(hud->mAlpha, 127);
}

TEST_F(CUIDCockpit00Test, ALayoutThatCannotBeBuiltFailsTheCreate) {
  test::LayoutRecord broken(formats::HudChunks(52));
  // In place before the Create, so that the assert raised by the failed layout is recorded and can
  // be checked for its source.
  AssertRecorder asserts;
  EXPECT_EQ(HUD::Create(broken.get(), nullptr), nullptr);
  EXPECT_TRUE(asserts.From("game/CUIDCockpit00"));
  env.Frames(2);
  // A failed create must not leave its work in the list, where it would go on running half built.
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
  // With customize data the timer is not built: the same file serves.
  CCustomizeData custom;
  EXPECT_NE(HUD::Create(broken.get(), &custom), nullptr);
}

TEST_F(CUIDCockpit00Test, TheHideHudFlagStopsTheDraw) {
  HUD* hud = Create();
  EXPECT_TRUE(test::ScreenEnv::Drawn(hud));
  // The draw is decided anew in a frame, so the flag shows its effect after the next one. The same
  // flag also holds the timer, as a later test checks.
  room_.mediator.mSuspended = 1;
  env.Frame();
  EXPECT_FALSE(test::ScreenEnv::Drawn(hud));
}

// The icons of the guard, time and double styles light by the player's own state: the guard style's
// three pips by its guard level (the gauge against the stage limits 100, 200 and 300), the time
// style's light while its style check finds it ready, the double style's two lights while a split
// runs by its key delay, which L1 steps.
// The display's chunks with style icons (of styles 3, 4 and 5) whose parts take light colours.
std::vector<formats::Bytes> LitStyleIconChunks() {
  std::vector<formats::Bytes> chunks = formats::HudChunks();
  formats::MdlSpec icon = formats::LayoutModelSpec(1, 14);
  for (formats::MdlPartSpec& part : icon.parts) part.flags |= MDL_FILE_LIGHT_COLOR;
  // The icon models of styles 3, 4 and 5 are chunks 25, 27 and 29. The other chunks stay as they
  // are, so the rest of the display is built as usual.
  for (int style : {3, 4, 5}) chunks[static_cast<size_t>(19 + 2 * style)] = formats::WriteModel(icon).bytes;
  return chunks;
}

// The light of a style icon part: W white, N the neutral grey, P the pulse between.
char StyleLight(HUD* hud, int part) {
  const FVECTOR& c = hud->GetLayout(HUD::LAYOUT_STYLE).GetModel()->GetPart(part)->lightColor;
  // P is whatever is neither exact white nor exact grey. At its crest the pulse is pure white and
  // reads as W, so a test must either stay clear of the crest or accept W as well.
  return c.x == 255.0f && c.y == 255.0f && c.z == 255.0f ? 'W' : (c.x == 128.0f && c.y == 128.0f && c.z == 128.0f ? 'N' : 'P');
}

TEST_F(CUIDCockpit00Test, TheGuardStyleIconFollowsTheGuardGauge) {
  test::LayoutRecord file(LitStyleIconChunks());
  const auto light = StyleLight;
  rigs::FakePlayer& player = *room_.player;

  rigs::TempInstall install;
  const test::GuardTables tables(install, 0, 100.0f, 200.0f, 300.0f);
  // The limits count only if the player reads this very block; otherwise the cases below would
  // test other numbers.
  ASSERT_EQ(player.mpReactData, tables.Block());
  test::GiveGuardGauge(player, 3, 2, 0.0f);
  HUD* guard = HUD::Create(file.get(), nullptr);
  ASSERT_NE(guard, nullptr);
  env.Frame();
  struct Case {
    float gauge;
    const char* pips;  // 11, 12, 13; P the pulse
  };
  // A pip is white from its limit on and pulses while the gauge is between the limit before and
  // its own: 150 has passed 100 and is on its way to 200, so W, P, N. At exactly 100 the second
  // pip has nothing yet and stays grey.
  const Case cases[] = {{0.0f, "NNN"}, {100.0f, "WNN"}, {150.0f, "WPN"}, {200.0f, "WWN"}, {300.0f, "WWW"}};
  for (const Case& c : cases) {
    test::GiveGuardGauge(player, 3, 2, c.gauge);
    env.Frame();
    const std::string pips{light(guard, 11), light(guard, 12), light(guard, 13)};
    if (c.pips[1] == 'P') {
      EXPECT_EQ(pips[0], 'W') << c.gauge;
      // Only grey is ruled out, since the pulse may be white on this frame.
      EXPECT_NE(pips[1], 'N') << c.gauge;
      EXPECT_EQ(pips[2], 'N') << c.gauge;
    } else {
      EXPECT_EQ(pips, c.pips) << c.gauge;
    }
  }
}

// The cases take the limit of 3000 from both sides, then a gauge that is high enough but cooling
// down, and last the same gauge ready again, so the light has to come back as well.
TEST_F(CUIDCockpit00Test, TheTimeStyleIconPulsesWhileThePlayersStyleCheckFindsItReady) {
  test::LayoutRecord file(LitStyleIconChunks());
  rigs::FakePlayer& player = *room_.player;
  player.mStyle = 4;
  HUD* hud = HUD::Create(file.get(), nullptr);
  ASSERT_NE(hud, nullptr);
  env.Frame();
  // A few frames only: the pulse is white at its crest, 30 frames on.
  struct Case {
    const char* name;
    float gauge;
    float cooldown;
    char light;  // of part 1; P the pulse
  } cases[] = {
      {"a gauge of 3000", 3000.0f, 0.0f, 'P'},
      {"a gauge of 2999", 2999.0f, 0.0f, 'N'},
      {"the style cooling down", 5000.0f, 10.0f, 'N'},
      {"ready again", 5000.0f, 0.0f, 'P'},
  };
  for (const Case& c : cases) {
    player.mDtGauge = c.gauge;
    player.mDtGaugeMax = 10000.0f;
    player.mStyleCooldown = c.cooldown;
    // The icon shows the result of this check, so it has to run after the new values are set and
    // before the frame that lights the icon.
    player.CheckStyleAction();
    env.Frame();
    EXPECT_EQ(StyleLight(hud, 1), c.light) << c.name;
  }
}

// The first character in the splitting style, in a room where his split starts as the game starts it.
class CUIDCockpit00SplitTest : public fake::SplittingTavreRoom {};

// The lights are read before each press, so the first entry is the state right after the split
// starts. Three presses go through the other levels and round to the first again: WW, WN, NN, WW.
TEST_F(CUIDCockpit00SplitTest, TheDoubleStyleIconFollowsTheSplitsKeyDelay) {
  test::LayoutRecord file(LitStyleIconChunks());
  HUD* dual = HUD::Create(file.get(), nullptr);
  ASSERT_NE(dual, nullptr);
  Frame();
  StartSplit();
  const char* expected[] = {"WW", "WN", "NN", "WW"};
  for (int press = 0; press < 4; ++press) {
    Frame();
    // The lights mean something only while the split runs; if it has ended, the test stops here.
    ASSERT_EQ(tavre_->mSplitHold, 1);
    EXPECT_EQ((std::string{StyleLight(dual, 1), StyleLight(dual, 2)}), expected[press]) << "key delay " << tavre_->mKeyDelayLevel;
    // L1 is let go first, so that it goes down anew on each pass.
    Pad(0);
    Pad(PAD_L1);
    tavre_->CheckKeyDelay();
  }
}

// ---- timer and counter ----

TEST_F(CUIDCockpit00Test, ACountDownTimerShowsItsClockAndBlinksInTheLastTenSeconds) {
  // The clock is written in pairs of digits: minutes, seconds and the frames left over. 3599
  // frames are 59 seconds and 59 frames, so 5959; 61 minutes, 1 second and 1 frame give 10101.
  EXPECT_EQ(HUD::FrameToClock(600), 1000);
  EXPECT_EQ(HUD::FrameToClock(3599), 5959);
  EXPECT_EQ(HUD::FrameToClock(3600 * 61 + 61), 10101) << "minutes wrap at 60";
  gSystemData.SetFrameRate(50);
  EXPECT_EQ(HUD::FrameToClock(600), 1200) << "12 seconds at 50 frames a second";
  gSystemData.SetFrameRate(60);
  HUD* hud = Create();
  // Setting the timer neither shows nor starts it: both are separate steps, and until the start it
  // stays at 600.
  hud->SetTimer(HUD::TIMER_DOWN, 600, HUD::TIMER_RED, 0);
  hud->mTimerShown = 1;
  env.Frame();
  int shown = 0;
  for (int part = 5; part >= 0; --part) shown = shown * 10 + Digit(hud->GetLayout(HUD::LAYOUT_TIMER), part);
  EXPECT_EQ(shown, 1000) << "001000";
  EXPECT_FALSE(hud->IsTimerEnd()) << "stopped";

  // The blink colour follows (clock / 20) from 9 seconds left, (clock / 5) below 5 seconds.
  hud->StartTimer();
  const auto colour = [&] { return hud->GetLayout(HUD::LAYOUT_TIMER).GetModel()->GetPart(0)->color[0]; };
  const auto expected = [](float value) {
    const int32_t clock = HUD::FrameToClock(static_cast<int32_t>(value));
    const int32_t seconds = clock / 100 % 100;
    // At 9 seconds and 39 frames the clock is 939, and 939 / 20 = 46 is even, so red; one frame
    // earlier 940 / 20 = 47 gives the neutral 0x80. Below 5 seconds the divisor 5 makes it change
    // four times as fast.
    const bool red = seconds < 10 && clock / (seconds < 5 ? 5 : 20) % 2 == 0;
    return red ? 0xff : 0x80;
  };
  int reds = 0;
  while (hud->GetTimer() > 0.0f) {
    env.Frame();
    EXPECT_EQ(colour(), expected(hud->GetTimer())) << hud->GetTimer();
    reds += colour() == 0xff;
  }
  // The comparison above would also hold for a run without red, so the blink is counted too.
  EXPECT_GT(reds, 0);
  EXPECT_TRUE(hud->IsTimerEnd());
  env.Frames(3);
  // The timer stops at 0 and does not go below it.
  EXPECT_EQ(hud->GetTimer(), 0.0f);
}

TEST_F(CUIDCockpit00Test, AStoppedTimerNeverEndsAndAHiddenDisplayHoldsIt) {
  HUD* hud = Create();
  hud->SetTimer(HUD::TIMER_UP, 10, HUD::TIMER_NEUTRAL, 0);
  hud->StartTimer();
  env.Frames(20);
  // Twenty frames against a limit of 10: the count is held at the limit.
  EXPECT_EQ(hud->GetTimer(), 10.0f);
  EXPECT_TRUE(hud->IsTimerEnd());
  hud->StopTimer();
  EXPECT_FALSE(hud->IsTimerEnd()) << "at its limit, but stopped";
  // A reset takes a timer that counts up back to 0; one that counts down goes back to its limit.
  // It was stopped before, so it is started again.
  hud->ResetTimer();
  hud->StartTimer();
  room_.mediator.mSuspended = 1;
  env.Frames(5);
  EXPECT_EQ(hud->GetTimer(), 0.0f);
  room_.mediator.mSuspended = 0;
  env.Frames(5);
  EXPECT_EQ(hud->GetTimer(), 5.0f);
  // The rate flag takes rate 6 as well.
  hud->SetTimer(HUD::TIMER_UP, 100, HUD::TIMER_NEUTRAL, 1);
  hud->StartTimer();
  for (int i = 0; i < 4; ++i) {
    // Asked for again before each frame, so each of the four frames counts 0.5: 4 x 0.5 = 2.
    gWorkRate.mPending[3] = CWorkRate::Pending{0.5f, 1};  // rate 6 is the smaller of 3 and 4
    env.Frame();
  }
  EXPECT_EQ(hud->GetTimer(), 2.0f);
}

TEST_F(CUIDCockpit00Test, CountersCountKillsBrokenSetsAndOrbsInTwenties) {
  HUD* hud = Create();
  // Four breakables of the room (without models).
  const std::vector<uint8_t> empty = formats::WriteDataPackage({});
  SStageSetPackages packages;
  packages.textures = empty.data();
  packages.texturesSize = static_cast<uint32_t>(empty.size());
  packages.models = const_cast<uint8_t*>(empty.data());
  packages.modelsSize = static_cast<uint32_t>(empty.size());
  std::vector<CStageSetBreak*> sets;
  for (int i = 0; i < 4; ++i) {
    sets.push_back(CStageSetBreak::Create(packages, SSModelParam{}, SSBreakParam{}, i));
    ASSERT_NE(sets.back(), nullptr);
    // The type makes the set one of the breakables the counter looks for.
    sets.back()->mType = SSTYPE_BREAK;
  }
  hud->SetCounter(HUD::COUNTER_BREAKS, 0, 0);
  EXPECT_EQ(hud->mCounterTarget, 4) << "target 0 takes the unbroken sets";
  EXPECT_EQ(hud->mCounterShown, 1);
  // Three of four are broken, one short of the target.
  for (int i = 0; i < 3; ++i) sets[i]->Stop(1);  // broken
  env.Frame();
  EXPECT_EQ(hud->mCounterValue, 3);
  EXPECT_FALSE(hud->IsCounterEnd());

  // Set before the counter, which counts from the orbs held at its start: (119 - 100) / 20 is 0,
  // and (120 - 100) / 20 is 1.
  room_.world.mRedOrb = 100;
  hud->SetCounter(HUD::COUNTER_ORBS, 0, 1);
  room_.world.mRedOrb = 119;
  env.Frame();
  EXPECT_EQ(hud->mCounterValue, 0);
  room_.world.mRedOrb = 120;
  env.Frame();
  EXPECT_EQ(hud->mCounterValue, 1);
  EXPECT_TRUE(hud->IsCounterEnd());
  CModel* counter = hud->GetLayout(HUD::LAYOUT_COUNTER).GetModel();
  // Part 3 is the ones digit of the count, 4 the tens and 5 the hundreds.
  EXPECT_TRUE(counter->IsPartVisible(3));
  EXPECT_FALSE(counter->IsPartVisible(4)) << "one digit";

  // Kills are not counted from the start of the counter as orbs are: the 1234 from before it count
  // in full, held at 999, the most that three digits show.
  room_.enemySets.mKillCounter = 1234;
  hud->SetCounter(HUD::COUNTER_KILLS, 0, 0x10000 + 5);
  EXPECT_EQ(hud->mCounterTarget, 5) << "the low 16 bits";
  env.Frame();
  EXPECT_EQ(hud->mCounterValue, 999);
  EXPECT_TRUE(counter->IsPartVisible(5));
  hud->EndCounter();
  EXPECT_EQ(hud->mCounterShown, 0);
  // Another kind ends at 0.
  hud->SetCounter(HUD::COUNTER_KILLS, 1, 5);
  // True at once, with no frame run and a target of 5.
  EXPECT_TRUE(hud->IsCounterEnd());
}

TEST_F(CUIDCockpit00Test, TheEventScriptsTimerAndCounterCommandsDriveTheDisplay) {
  HUD* hud = Create();
  room_.event.SetHud(hud);
  // Writes a script of one line and executes it, so a test step needs only the command number and
  // its parameters.
  const auto run = [&](uint8_t command, std::initializer_list<int32_t> params) {
    formats::EventScriptWriter line;
    line.Line(command, params);
    std::vector<uint8_t> bytes = line.Bytes();
    room_.event.ExecCommand(bytes.data());
  };
  run(127, {0x10000 + 600, 3});  // counting down, blue, the limit's low 16 bits
  EXPECT_EQ(hud->mTimerMode, HUD::TIMER_DOWN);
  EXPECT_EQ(hud->mTimerColour, HUD::TIMER_BLUE);
  EXPECT_EQ(hud->GetTimer(), 600.0f);
  EXPECT_EQ(hud->mTimerRunning, 0);
  run(128, {1});
  EXPECT_EQ(hud->mTimerShown, 1);
  run(129, {});
  env.Frames(2);
  EXPECT_EQ(hud->GetTimer(), 598.0f);
  run(130, {});
  run(131, {});
  // Stopped at 598, then reset: a timer that counts down returns to its limit.
  EXPECT_EQ(hud->GetTimer(), 600.0f);
  run(132, {2, 7});  // script kind 2: killed enemies
  EXPECT_EQ(hud->mCounterMode, HUD::COUNTER_KILLS);
  EXPECT_EQ(hud->mCounterTarget, 7);
  EXPECT_EQ(hud->mCounterShown, 1);
  run(133, {});
  EXPECT_EQ(hud->mCounterShown, 0);
  // The event is let go of the display here, before TearDown ends it, so it keeps no pointer to
  // it.
  room_.event.SetHud(nullptr);
}

TEST_F(CUIDCockpit00Test, InTheStaffRollRoomOnlyTheCounterIsBuilt) {
  // Set before the Create, which decides by it which layouts to build.
  room_.mediator.mStaffRollRoom = 1;
  test::LayoutRecord counterOnly(formats::HudChunks(4));
  HUD* hud = HUD::Create(counterOnly.get(), nullptr);
  ASSERT_NE(hud, nullptr);
  env.Frames(2);
  EXPECT_FALSE(hud->GetLayout(HUD::LAYOUT_HP_FRAME).IsSet());
  hud->SetCounter(HUD::COUNTER_KILLS, 0, 3);
  env.Frame();
  EXPECT_FALSE(hud->GetLayout(HUD::LAYOUT_COUNTER).GetModel()->IsPartVisible(0)) << "no target";
  // In this room the counter leaves out its target and stands at x 400.
  EXPECT_FLOAT_EQ(hud->GetLayout(HUD::LAYOUT_COUNTER).mRoot.mTrans.x, 400.0f);
}

}  // namespace
