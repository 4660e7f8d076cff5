#include "game/enemy/em026/CEm026Shl00.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/em026/CEm026.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/TwinBladeRig.h"

namespace {

using namespace test;
using namespace rigs;

struct Em026Shl00 : TwinBladeRig {
  Em026Shl00() { world.RegisterEffects({{3, 785}, {3, 786}, {3, 867}, {3, 868}, {3, 957}, {3, 958}}); }
  // The owner's two blades (made by its set-up), through their own set-up.
  static std::vector<CEm026Shl00*> Blades() {
    std::vector<CEm026Shl00*> out;
    for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) {
      if (auto* b = dynamic_cast<CEm026Shl00*>(w)) {
        if (b->CWork::mStep[0] == 0) b->Move();
        out.push_back(b);
      }
    }
    return out;
  }
};

TEST_F(Em026Shl00, OwnerSignalsChooseTheBladesAction) {
  // (owner action, signal) in turn from held, with the action each step leads to.
  const struct {
    int16_t from;
    int ownerAction, signal;
    int16_t to;
  } cases[] = {
      {EM026_BLADE_HELD, 36, 0, EM026_BLADE_THROWN},    {EM026_BLADE_HELD, 39, 10, EM026_BLADE_DROPPED},
      {EM026_BLADE_HELD, 36, 10, EM026_BLADE_HELD},     {EM026_BLADE_HELD, 2, 0, EM026_BLADE_HELD},
      {EM026_BLADE_THROWN, 36, 1, EM026_BLADE_RECALL},  {EM026_BLADE_THROWN, 61, 20, EM026_BLADE_RISE},
      {EM026_BLADE_DROPPED, 39, 20, EM026_BLADE_RISE},  {EM026_BLADE_DROPPED, 39, 1, EM026_BLADE_DROPPED},
      {EM026_BLADE_RECALL, 36, 20, EM026_BLADE_RECALL},
  };
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  std::vector<CEm026Shl00*> blades = Blades();
  ASSERT_EQ(blades.size(), 2u);
  for (const auto& c : cases) {
    for (CEm026Shl00* b : blades) {
      b->mAction = c.from;
      b->CWork::mStep[1] = 0;
      e->mActionNo = static_cast<int16_t>(c.ownerAction);
      e->mShellSignal = static_cast<int16_t>(c.signal);
      b->Move();
      EXPECT_EQ(b->mAction, c.to) << c.from << " " << c.ownerAction << "/" << c.signal << " side " << int{b->mSide};
    }
  }
}

TEST_F(Em026Shl00, AOneBladeMemberThrowsOnlyItsOwn) {
  CEm027* c = Pair();
  ASSERT_NE(c, nullptr);
  CEm026* first = Member(c, 0);
  ASSERT_EQ(first->mWeaponSide, EM026_SIDE_FIRST);
  first->mActionNo = 36;
  first->mShellSignal = 0;
  for (CEm026Shl00* b : Blades()) {
    if (b->Owner() != first) continue;
    b->Move();
    EXPECT_EQ(b->mAction, b->mSide == 0 ? EM026_BLADE_THROWN : EM026_BLADE_HELD) << int{b->mSide};
  }
}

// A thrown blade falls onto the floor: the collision frame pushes it out and its post-move takes
// the push; in the next frame its floor test finds the ground and it lands where the floor held
// it, without moving on first. Thrown again after a recall has caught it, it flies and lies as
// before (the recall's attack word does not stay on its volume) and lands the same way.
TEST_F(Em026Shl00, AThrownBladeLandsWhereTheFloorHeldItWithoutMovingOnFirst) {
  ASSERT_TRUE(test::SetArenaFloor(room, -3000, 5000));
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  CEm026Shl00* b = Blades()[0];
  // Its move inside the collision frame, then its post-move.
  const auto frame = [this, b] {
    room.collisionGame.BeginFrame();
    b->Move();
    room.collisionGame.EndFrame();
    b->PostMove();
  };
  for (const char* throwName : {"the first throw", "a throw after a recall"}) {
    SCOPED_TRACE(throwName);
    e->mActionNo = 36;  // disarmed
    e->mShellSignal = 0;
    int frames = 0;
    bool landed = false;
    while (!landed && frames < 200) {
      const FVECTOR before = b->mPos;
      room.collisionGame.BeginFrame();
      b->Move();
      landed = b->mAction == EM026_BLADE_THROWN && b->CWork::mStep[1] == 3;
      if (landed) {
        EXPECT_EQ(b->mPos.x, before.x);
        EXPECT_EQ(b->mPos.y, before.y);
        EXPECT_EQ(b->mPos.z, before.z) << "no move on the landing frame";
      }
      room.collisionGame.EndFrame();
      b->PostMove();
      ++frames;
    }
    ASSERT_TRUE(landed) << "the floor stopped it";
    // Its sphere (centre 100 above it, radius 50) rests on the floor: not in it.
    EXPECT_NEAR(b->mPos.y + 100.0f - 50.0f, 0.0f, 0.5f);
    // The owner recalls it and catches it at the hand.
    e->mShellSignal = 1;
    for (int i = 0; i < 80 && !(b->mAction == EM026_BLADE_RECALL && b->CWork::mStep[1] == 2); ++i) frame();
    ASSERT_EQ(b->mAction, EM026_BLADE_RECALL);
    e->mShellSignal = 2;
    frame();
    ASSERT_EQ(b->mAction, EM026_BLADE_HELD) << "caught";
    frame();
  }
}

TEST_F(Em026Shl00, TheRecallReachesTheHandWithinTwelveFramesAndKeepsToIt) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  CEm026Shl00* b = Blades()[0];
  const FMATRIX* hand = e->BoneMatrix(b->mSide == 0 ? 7 : 11);
  ASSERT_NE(hand, nullptr);
  const FVECTOR handAt{hand->m[3][0], hand->m[3][1], hand->m[3][2], 1.0f};
  e->mActionNo = 36;
  e->mShellSignal = 1;
  b->mAction = EM026_BLADE_RECALL;
  b->CWork::mStep[1] = 2;
  b->mTimer = 12.0f;
  b->mPos = FVECTOR{handAt.x + 600.0f, handAt.y - 400.0f, handAt.z - 300.0f, 1.0f};
  for (int f = 0; f < 12; ++f) {
    b->Move();
    const float left = std::hypot(b->mPos.x - handAt.x, b->mPos.z - handAt.z);
    if (f < 11) {
      EXPECT_GT(left, 1.0f) << f;
    } else {
      EXPECT_NEAR(left, 0.0f, 0.05f);
      EXPECT_NEAR(b->mPos.y, handAt.y - 30.0f, 0.05f);
    }
  }
  b->mPos.x += 50.0f;  // pushed off: it jumps back within a frame
  b->Move();
  EXPECT_NEAR(std::hypot(b->mPos.x - handAt.x, b->mPos.z - handAt.z), 0.0f, 0.05f);
  e->mShellSignal = 2;
  b->Move();
  EXPECT_EQ(b->mAction, EM026_BLADE_HELD) << "caught";
  EXPECT_EQ(b->mShown, 0);
}

TEST_F(Em026Shl00, TheOwnersLifeStagesTurnOffFadeAndRemoveTheBlade) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  CEm026Shl00* b = Blades()[0];
  b->mAction = EM026_BLADE_DROPPED;
  b->CWork::mStep[1] = 3;  // landed
  e->mActionNo = 39;
  e->mShellSignal = -1;
  e->mLifeStage = 1;
  b->Move();
  EXPECT_EQ(b->mCollisionOn, 1);
  e->mLifeStage = 2;
  b->Move();
  EXPECT_EQ(b->mCollisionOn, 0);
  EXPECT_EQ(b->CWork::mStep[1], 3) << "still lying there";
  e->mLifeStage = 3;
  b->Move();
  EXPECT_EQ(b->CWork::mStep[1], 4) << "fading";
  EXPECT_EQ(b->mTimer, 60.0f);
  e->mLifeStage = 4;
  b->Move();
  EXPECT_EQ(b->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(Em026Shl00, ABladeOutlivingItsOwnersWorkLeavesWithoutReadingIt) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  std::vector<CEm026Shl00*> blades = Blades();
  e->RequestKill();
  for (CEm026Shl00* b : blades) {
    b->Move();
    EXPECT_EQ(b->GetLifeState(), WORK_STATE_KILL_REQUESTED);
    EXPECT_EQ(b->Owner(), nullptr);
  }
}

TEST_F(Em026Shl00, ABladeOverThreeJointsIsRefused) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  TwinBladeSpec spec;
  spec.weaponJoints[1] = 4;
  TwinBladePackage large(spec);
  e->mItems.Bind(large.get());
  const size_t before = Blades().size();
  AssertRecorder asserts;
  EXPECT_EQ(CEm026Shl00::Create(e, 1), nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "FALSE");
  EXPECT_EQ(asserts.reports[0].file, "high/CWorkPull");
  EXPECT_EQ(asserts.reports[0].line, 253);
  EXPECT_EQ(Blades().size(), before) << "nothing linked";
  EXPECT_NE(CEm026Shl00::Create(e, 0), nullptr) << "the three-joint blade is made";
}

}  // namespace
