/*
 * Follows the needles of a CStageSetNeedle through their cycles of wind-up, stab, hold and pull
 * back, and checks when groups start, where the needles stand and what they hit with. Make sets
 * the difficulty, resets the rig and reads a script line of the wanted type. The first frame then
 * does the set-up and fixes the level, and the second starts the first group, so most tests run
 * two frames before they look. Stop(1) ends new starts but lets a busy group finish, while Stop(0)
 * freezes the trap.
 */
#include "game/stage/trap/CStageSetNeedle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "high/collision/CCollision.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

std::vector<uint8_t> Models() { return rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}}}); }

CStageSetNeedle* Trap() { return StageSetRig::First<CStageSetNeedle>(); }

class CStageSetNeedleTest : public ::testing::Test {
 protected:
  CStageSetNeedleTest() : rig(100, false) { rig.room->world.mpDifficult = &difficult; }
  // The difficulty object is declared after the rig and so destroyed before it; without this the
  // world would hold a dangling pointer while the rig is torn down.
  ~CStageSetNeedleTest() override { rig.room->world.mpDifficult = nullptr; }
  // The difficulty has to be in place before the first frame, which picks the level. The result is
  // null when the trap refuses the type, though reading the script still succeeds.
  CStageSetNeedle* Make(int type, float difficulty = 0.0f) {
    difficult.value = difficulty;
    rig.Reset();
    EXPECT_TRUE(rig.Read("# GAME # SET 3 NEEDLE model 0 type " + std::to_string(type) + " #", Models()));
    trap = Trap();
    return trap;
  }
  // Counts the stab sounds since the last call. It clears the whole record, other sounds included,
  // so calling it once and dropping the result starts a new count.
  int StabSounds() {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.bank == 8 && p.entry == 15 ? 1 : 0;
    sounds.played.clear();
    return n;
  }

  rigs::SoundCapture sounds;
  StageSetRig rig;
  test::FixedDifficult difficult;
  CStageSetNeedle* trap = nullptr;
};

TEST_F(CStageSetNeedleTest, TypesOutsideZeroToTwoAndMissingModelsAreRefused) {
  for (int type : {0, 1, 2, 3, -1}) {
    // A recorder made anew for each type keeps one type's assert from counting for the next.
    AssertRecorder asserts;
    Make(type);
    const bool made = type >= 0 && type <= 2;
    EXPECT_EQ(trap != nullptr, made) << type;
    EXPECT_EQ(asserts.From("game/CStageSetNeedle"), !made) << type;
  }
  rig.Reset();
  AssertRecorder asserts;
  EXPECT_TRUE(rig.Read("# GAME # SET 3 NEEDLE model 4 #", Models()));
  EXPECT_EQ(Trap(), nullptr);
}

TEST_F(CStageSetNeedleTest, LevelsByDifficultyAndTypeTwoAlwaysFour) {
  struct Case {
    int type;
    float value;
    int level;
  } cases[] = {{0, 0.0f, 0},   {0, 249.0f, 0}, {0, 250.0f, 1}, {1, 330.0f, 2},
               {0, 500.0f, 3}, {0, 849.0f, 3}, {0, 850.0f, 4}, {2, 0.0f, 4}};
  for (const Case& c : cases) {
    ASSERT_NE(Make(c.type, c.value), nullptr);
    rig.Frame();
    EXPECT_EQ(trap->GetLevel(), c.level) << c.type << " " << c.value;
  }
}

TEST_F(CStageSetNeedleTest, TypeZeroNeedlesStepSixHundredAndLeaveTheCorridorPast8800) {
  ASSERT_NE(Make(0), nullptr);
  rig.Frame();  // set-up
  rig.Frame();  // the first group starts; no more after it
  ASSERT_TRUE(trap->IsGroupBusy(0));
  trap->Stop(1);
  // The group may come from any of four sides, so the expected start and reach are looked up by
  // side.
  const int side = trap->GetGroupSide(0);
  EXPECT_FLOAT_EQ(trap->GetNeedlePos(0).x, 1200.0f);
  EXPECT_FLOAT_EQ(trap->GetNeedlePos(1).x, 1400.0f);
  EXPECT_FLOAT_EQ(trap->GetNeedlePos(2).x, 1600.0f);

  // Level 0: wind-up 10, stab 10, hold 15, pull back 5 frames.
  std::vector<float> xs = {trap->GetNeedlePos(0).x};
  // Each cycle re-arms the needle's box with a new attack number.
  std::vector<int> numbers = {trap->GetCollisionMgr(0).GetAttackNo()};
  float deepest = 0.0f;
  const float starts[4] = {1400.0f, -500.0f, 3500.0f, 1500.0f};  // y of sides 0-1, z of sides 2-3
  const float start = starts[side];
  int frames = 0;
  while (trap->IsGroupBusy(0) && frames < 1000) {
    rig.Frame();
    ++frames;
    const FVECTOR& p = trap->GetNeedlePos(0);
    // A needle changes its x only between cycles, so each new x marks a new cycle and is the
    // moment to note the attack number.
    if (p.x != xs.back()) {
      xs.push_back(p.x);
      numbers.push_back(trap->GetCollisionMgr(0).GetAttackNo());
    }
    // Sides 0 and 1 stab along y, sides 2 and 3 along z. The sign is kept, so side 0, going from
    // 1400 down to 700, gives -700.
    const float along = (side < 2 ? p.y : p.z) - start;
    if (std::abs(along) > std::abs(deepest)) deepest = along;
  }
  // Thirteen stops 600 apart, from 1200 to 8400. The next would be 9000, past 8800, so the needle
  // goes to 11000 instead and is done.
  const std::vector<float> expected = {1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400, 6000, 6600, 7200, 7800, 8400,
                                       11000};
  EXPECT_EQ(xs, expected);
  ASSERT_EQ(numbers.size(), expected.size());
  // The last entry belongs to the move to 11000, which is no new cycle, so its number is left out.
  for (size_t i = 1; i + 1 < numbers.size(); ++i) EXPECT_NE(numbers[i], numbers[i - 1]) << i;
  EXPECT_EQ(trap->GetCollisionMgr(0).GetAttackStatus()->damage, 1000.0f);
  EXPECT_EQ(trap->GetCollisionMgr(0).GetActiveCount(), 1);
  const float reach[4] = {-700.0f, 400.0f, -650.0f, 650.0f};
  EXPECT_NEAR(deepest, reach[side], 1.0f) << side;
  EXPECT_FALSE(trap->IsGroupBusy(0));
  // Thirteen cycles (each phase ends the frame after its time ran out), the last needle two
  // thirds of a cycle behind.
  EXPECT_NEAR(frames, 13 * 44 + 27, 3);
}

TEST_F(CStageSetNeedleTest, TheAttackBoxIs400HighBelowLevelThreeAnd420From) {
  struct Case {
    float value;
    int level;
    float height;
  } cases[] = {{0.0f, 0, 400.0f}, {330.0f, 2, 400.0f}, {500.0f, 3, 420.0f}, {850.0f, 4, 420.0f}};
  for (const Case& c : cases) {
    ASSERT_NE(Make(0, c.value), nullptr);
    rig.Frames(2);  // set-up, then the first group starts
    ASSERT_EQ(trap->GetLevel(), c.level);
    ASSERT_TRUE(trap->IsGroupBusy(0));
    // Needles 0 to NEEDLE_PER_GROUP - 1 belong to group 0, the one that has just started.
    for (int k = 0; k < NEEDLE_PER_GROUP; ++k) {
      const CCollision* box = trap->GetCollisionMgr(k).GetVolume(0);
      ASSERT_NE(box, nullptr) << c.level << " " << k;
      const SCollisionShape shape = ReadCollisionShape(box->mpShape);
      EXPECT_EQ(shape.kind, COLLISION_KIND_BOX);
      // Placed 50 back along X, unturned, 100 by the level's height by 500.
      const float expected[9] = {-50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, c.height, 500.0f};
      for (int v = 0; v < 9; ++v) EXPECT_FLOAT_EQ(shape.value[v], expected[v]) << c.level << " value " << v;
    }
  }
}

TEST_F(CStageSetNeedleTest, TheSecondAndThirdNeedleStartAThirdAndTwoThirdsOfACycleLater) {
  ASSERT_NE(Make(0), nullptr);
  rig.Frame();
  rig.Frame();
  ASSERT_TRUE(trap->IsGroupBusy(0));
  // A stab changes y or z depending on the side, so the sum of both shows the first movement
  // without asking for the side.
  const float y0[3] = {trap->GetNeedlePos(0).y + trap->GetNeedlePos(0).z, trap->GetNeedlePos(1).y + trap->GetNeedlePos(1).z,
                       trap->GetNeedlePos(2).y + trap->GetNeedlePos(2).z};
  int moved[3] = {-1, -1, -1};
  for (int f = 1; f <= 40; ++f) {
    rig.Frame();
    for (int k = 0; k < 3; ++k) {
      const float now = trap->GetNeedlePos(k).y + trap->GetNeedlePos(k).z;
      if (moved[k] < 0 && now != y0[k]) moved[k] = f;
    }
  }
  // A 40-frame cycle: delays 0, 13.3 and 26.7 frames, counted from the start frame.
  EXPECT_EQ(moved[0], 1);
  EXPECT_EQ(moved[1], 13);
  EXPECT_EQ(moved[2], 26);
}

TEST_F(CStageSetNeedleTest, WithAllEvenGroupsBusyNothingStartsUntilOneIsIdleThenAtOnce) {
  ASSERT_NE(Make(0, 900.0f), nullptr);  // level 4: cycles of 23 frames, starts 70 apart
  rig.Frame();
  int frames = 0;
  // A group makes 13 cycles of at least 23 frames, 299 or more, while four starts take 4 * 70 =
  // 280. So the fourth group starts before the first is done, and the next start finds no idle
  // even group.
  while (!(trap->IsGroupBusy(0) && trap->IsGroupBusy(2) && trap->IsGroupBusy(4) && trap->IsGroupBusy(6)) &&
         frames < 400) {
    rig.Frame();
    ++frames;
  }
  ASSERT_LT(frames, 400);
  for (int g : {1, 3, 5, 7}) EXPECT_FALSE(trap->IsGroupBusy(g)) << g;
  while (trap->IsGroupBusy(0) && frames < 800) {
    rig.Frame();
    ++frames;
    for (int g : {1, 3, 5, 7}) ASSERT_FALSE(trap->IsGroupBusy(g)) << g;
  }
  ASSERT_FALSE(trap->IsGroupBusy(0));
  // The timer has run out but is not set again while no group can take the start, so the start
  // comes on the next frame and the timer goes back to 70.
  EXPECT_LT(trap->GetStartTimer(), 0.0f);
  rig.Frame();
  EXPECT_TRUE(trap->IsGroupBusy(0));
  EXPECT_FLOAT_EQ(trap->GetStartTimer(), 70.0f);
}

TEST_F(CStageSetNeedleTest, EverySecondStabSoundsAndStopOneLetsTheGroupFinish) {
  ASSERT_NE(Make(0, 900.0f), nullptr);
  rig.Frame();
  rig.Frame();
  trap->Stop(1);
  StabSounds();
  int stabs = 0;
  int frames = 0;
  std::vector<uint8_t> last = {trap->GetPhase(0), trap->GetPhase(1), trap->GetPhase(2)};
  while (trap->IsGroupBusy(0) && frames < 1000) {
    rig.Frame();
    ++frames;
    for (int k = 0; k < 3; ++k) {
      // The change from stab to hold is one finished stab. Phases are compared frame by frame, so
      // the last ones must be updated after the check.
      if (last[k] == NEEDLE_STAB && trap->GetPhase(k) == NEEDLE_HOLD) ++stabs;
      last[k] = trap->GetPhase(k);
    }
  }
  // Three needles of 13 cycles each make 39 stabs. With the first one heard and then every second,
  // that is 20 sounds.
  EXPECT_EQ(stabs, 39);
  EXPECT_EQ(StabSounds(), 20);
  // Longer than the 70 frames between starts, so a start that Stop(1) failed to hold back would
  // show.
  rig.Frames(100);
  for (int g = 0; g < NEEDLE_GROUPS; ++g) EXPECT_FALSE(trap->IsGroupBusy(g)) << g;
}

TEST_F(CStageSetNeedleTest, TypesOneAndTwoStartPairsFromFloorOrCeilingAndFromTheWalls) {
  ASSERT_NE(Make(1), nullptr);
  rig.Frame();
  rig.Frame();
  ASSERT_TRUE(trap->IsGroupBusy(0));
  ASSERT_TRUE(trap->IsGroupBusy(1));
  EXPECT_LT(trap->GetGroupSide(0), 2);
  EXPECT_GE(trap->GetGroupSide(1), 2);
  // Type 1 begins at the far end, 8800, with the second needle 200 nearer, whereas type 0 begins
  // at 1200 with the others 200 further on.
  EXPECT_FLOAT_EQ(trap->GetNeedlePos(0).x, 8800.0f);
  EXPECT_FLOAT_EQ(trap->GetNeedlePos(1).x, 8600.0f);
  // Stop 0 freezes the trap.
  trap->Stop(0);
  const FVECTOR before = trap->GetNeedlePos(0);
  rig.Frames(20);
  EXPECT_EQ(trap->GetNeedlePos(0).y, before.y);
  EXPECT_EQ(trap->GetNeedlePos(0).z, before.z);
  EXPECT_FALSE(trap->IsActive());
}

}  // namespace
