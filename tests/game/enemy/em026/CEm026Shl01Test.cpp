/*
 * Creates shells of numbered types from an enemy's own items and steps them by direct Move calls,
 * with no work manager or collision frame running. Type 0 is a shot with a pitch, a speed and a
 * flight limit, type 3 starts a chain of bursts that spawn one another, and types 4 and 5 are
 * widening rings. Make already runs one Move, so frame counters in the tests start at 1. The chain
 * tests find the later bursts by walking work list 9.
 */
#include "game/enemy/em026/CEm026Shl01.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em026/CEm026.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/work/CWorkMove.h"
#include "tests/support/TwinBladeRig.h"

namespace {

using namespace test;

struct Em026Shl01 : TwinBladeRig {
  Em026Shl01() { world.RegisterEffects({{3, 655}, {3, 656}, {3, 660}, {3, 662}, {3, 663}}); }
  static std::vector<CEm026Shl01*> Shells() {
    std::vector<CEm026Shl01*> out;
    for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) {
      if (auto* s = dynamic_cast<CEm026Shl01*>(w)) out.push_back(s);
    }
    return out;
  }
  // One frame of every running shell (the owner stays still).
  static void Frame() {
    // The list is gathered before the first Move, so a burst that spawns a successor in this loop
    // leaves it to the next frame. Ended shells that are still linked are listed too, hence the
    // life state test.
    for (CEm026Shl01* s : Shells()) {
      if (s->GetLifeState() == WORK_STATE_RUNNING || s->GetLifeState() == WORK_STATE_CREATED) s->Move();
    }
  }
  static bool Running(const CWork* w) { return w->GetLifeState() == WORK_STATE_RUNNING || w->GetLifeState() == WORK_STATE_CREATED; }
  CEm026Shl01* Make(CEm026* owner, int type, FVECTOR at = {0.0f, 0.0f, 0.0f, 1.0f}, int16_t yaw = 0) {
    CEm026Shl01* s = CEm026Shl01::Create(owner->mItems, owner, type, yaw, &at, 0);
    if (s != nullptr) s->Move();  // set-up and the first run
    return s;
  }
};

TEST_F(Em026Shl01, ShotPitchesUpTowardThePlayerAndFliesAtTheDifficultysSpeed) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  // The aim point is 100 above the player; never downward, at most 45 degrees up.
  const struct {
    float playerY, ahead;
    int pitch;
  } pitches[] = {{900.0f, 1000.0f, -0x2000}, {5000.0f, 1000.0f, -0x2000}, {477.35027f, 1000.0f, -5461},
                 {-500.0f, 1000.0f, 0}};
  // The third case aims at 477.35 + 100 = 577.35 over 1000 ahead, which is 30 degrees or 5461 of
  // 65536; up is negative. A height of 900 gives exactly 45 degrees, 5000 is held there, and -500
  // gives 0.
  for (const auto& c : pitches) {
    room.player->mPos = FVECTOR{0.0f, c.playerY, c.ahead, 1.0f};
    CEm026Shl01* s = Make(e, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->mAngleX, c.pitch, 2) << c.playerY;
    s->RequestKill();
  }
  // At -100 the aim point is at height 0, the shot's own height, so the pitch is 0 and the whole
  // speed shows in z.
  room.player->mPos = FVECTOR{0.0f, -100.0f, 1000.0f, 1.0f};  // level
  const float speeds[5] = {25.0f, 25.0f, 28.75f, 35.0f, 41.25f};
  for (int d = 0; d < 5; ++d) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(d));
    CEm026Shl01* s = Make(e, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->mPos.z, speeds[d]) << d;
    s->Move();
    EXPECT_FLOAT_EQ(s->mPos.z, 2.0f * speeds[d]) << d;
    s->RequestKill();
  }
}

TEST_F(Em026Shl01, AShotThatMeetsNothingEndsAfterItsFlightTimeOrOutsideTheRoom) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  // Hovering inside the room: the flight time ends it.
  CEm026Shl01* s = Make(e, 0);
  ASSERT_NE(s, nullptr);
  s->mSpeedZ = 0.0f;
  CWork* effect = s->Effect();
  ASSERT_NE(effect, nullptr);
  int frames = 1;
  while (Running(s) && frames < 1000) {
    s->Move();
    ++frames;
  }
  EXPECT_EQ(frames, EM026_SHOT_LIFE) << "it used to fly on for ever";
  EXPECT_EQ(s->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(effect->GetLifeState(), WORK_STATE_KILL_REQUESTED) << "the shot takes its effect along";
  // Flying out: it ends once it is 1000 beyond the room's grid.
  const CCollisionGrid* grid = room.stage.GetCollisionScr()->GetRoomGrid();
  ASSERT_NE(grid, nullptr);
  s = Make(e, 0);
  ASSERT_NE(s, nullptr);
  frames = 1;
  while (Running(s) && frames < 1000) {
    s->Move();
    ++frames;
  }
  EXPECT_LT(frames, EM026_SHOT_LIFE);
  EXPECT_FALSE(grid->IsInside(&s->mPos, EM026_SHOT_GRID_MARGIN));
}

TEST_F(Em026Shl01, AShellWhoseOwnerIsGoneEndsWithoutReadingIt) {
  for (int type : {0, 3, 4, 5}) {
    CEm026* e = Single(0);
    ASSERT_NE(e, nullptr);
    CEm026Shl01* s = Make(e, type);
    ASSERT_NE(s, nullptr);
    CWork* effect = s->Effect();
    ASSERT_NE(effect, nullptr);
    e->RequestKill();
    s->Move();
    EXPECT_EQ(s->GetLifeState(), WORK_STATE_KILL_REQUESTED) << type;
    // The shot is left out because it takes its effect along when it ends.
    if (type != 0) {
      EXPECT_NE(effect->GetLifeState(), WORK_STATE_KILL_REQUESTED) << "left to end by itself";
    }
    ClearEnemyList();
  }
}

TEST_F(Em026Shl01, BurstsChainThirteenTurningAtMost2048TowardThePlayer) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  room.player->mPos = FVECTOR{0.0f, 0.0f, -3000.0f, 1.0f};  // behind the chain's start
  Make(e, 3);
  // 222 frames let the whole chain appear, and would also show a burst that came after number 12.
  for (int f = 0; f < 13 * 14 + 40; ++f) Frame();
  std::vector<CEm026Shl01*> all = Shells();
  ASSERT_EQ(all.size(), 13u) << "numbers 0 to 12";
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->mChainNo, static_cast<int>(i));
    if (i == 0) continue;
    // The 16-bit cast wraps the difference: from 32000 to -32512 is -64512, which becomes a turn
    // of 1024.
    const int turn = static_cast<int16_t>(all[i]->mYaw - all[i - 1]->mYaw);
    EXPECT_LE(std::abs(turn), 2048) << i;
    const float step = std::hypot(all[i]->mPos.x - all[i - 1]->mPos.x, all[i]->mPos.z - all[i - 1]->mPos.z);
    EXPECT_NEAR(step, 200.0f, 0.01f) << i;
  }
  EXPECT_EQ(std::abs(static_cast<int16_t>(all[1]->mYaw - all[0]->mYaw)), 2048) << "the player is behind: full step";
}

TEST_F(Em026Shl01, ABurstStoppedByABodySpawnsNoSuccessor) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  CEm026Shl01* s = Make(e, 3);
  ASSERT_NE(s, nullptr);
  for (int f = 0; f < 10 && s->CWork::mStep[1] == 0; ++f) s->Move();
  ASSERT_EQ(s->CWork::mStep[1], 1);
  CCollision* volume = s->mCollision.GetVolume(0);
  ASSERT_NE(volume, nullptr);
  // No collision frame runs here, so the test writes the volume's result itself; the next Move
  // reads it and drops the volume.
  volume->mResult = 0x10000;  // touched a body of group 4
  s->Move();
  EXPECT_EQ(s->mCollision.GetVolume(0), nullptr);
  for (int f = 0; f < 40; ++f) Frame();
  EXPECT_EQ(Shells().size(), 1u);
  EXPECT_TRUE(Running(s)) << "its effect still plays";
}

TEST_F(Em026Shl01, RingsWidenByTheirStepForTheirFrames) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  const struct {
    int type;
    float start, step;
    int growFrames, waitFrames, releaseFrame;
  } rings[] = {{4, 20.0f, 8.0f, 18, 3, 3 + 99}, {5, 50.0f, 20.0f, 30, 0, 32}};
  // Type 4 reaches 20 + 8 * 18 = 164 and type 5 reaches 50 + 20 * 30 = 650. The 1 added to both
  // frame limits is the Move already run by Make.
  for (const auto& r : rings) {
    CEm026Shl01* s = Make(e, r.type, FVECTOR{100.0f, 0.0f, 100.0f, 1.0f});
    ASSERT_NE(s, nullptr);
    int frame = 1;
    while (frame < r.waitFrames + r.growFrames + 1) {
      s->Move();
      ++frame;
    }
    EXPECT_FLOAT_EQ(s->mRingRadius, r.start + r.step * static_cast<float>(r.growFrames)) << r.type;
    ASSERT_NE(s->mCollision.GetVolume(3), nullptr);
    const FMATRIX& m = s->mVolumeMatrix[0];
    EXPECT_NEAR(std::hypot(m.m[3][0] - 100.0f, m.m[3][2] - 100.0f), s->mRingRadius, 0.05f);
    while (frame < r.releaseFrame + 1) {
      s->Move();
      ++frame;
    }
    EXPECT_EQ(s->mCollision.GetVolume(0), nullptr) << "the volumes go with the main timer";
    s->RequestKill();
  }
}

}  // namespace
