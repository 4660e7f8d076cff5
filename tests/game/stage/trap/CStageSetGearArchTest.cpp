/*
 * Runs a CStageSetGearArch made from a script line and checks how its three arms turn, which
 * collision volumes it shows and how a hit rests its attack. The tests drive it by frames of the
 * rig and by direct calls of AttackHit, Stop and Start, then read the angle, the arm matrices and
 * the collision manager. The rest after a hit is counted in running frames, so the order of Stop,
 * Start and frames matters.
 */
#include "game/stage/trap/CStageSetGearArch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/world/SAttackStatus.h"
#include "high/collision/CCollision.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

std::vector<uint8_t> Models(int joints = 2) { return rigs::SetModelPackage({{0, rigs::SetModel(joints), {}}}); }

CStageSetGearArch* Gear() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetGearArch*>(sets[0]) : nullptr;
}

// The angle in degrees between the up axes of two arms.
double Between(const FMATRIX& a, const FMATRIX& b) {
  // The axes are taken to be of unit length, so the dot product is the cosine. Rounding can push
  // it just past 1, where acos would give NaN, hence the clamp.
  double dot = 0.0;
  for (int k = 0; k < 3; ++k) dot += static_cast<double>(a.m[1][k]) * b.m[1][k];
  return std::acos(std::fmax(-1.0, std::fmin(1.0, dot))) * 180.0 / 3.14159265358979;
}

class CStageSetGearArchTest : public ::testing::Test {
 protected:
  int Attacks(CStageSetGearArch* gear) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      const CCollision* v = gear->GetCollisionMgr().GetVolume(i);
      // The mask 0xC0 tells the attack volumes from the body boxes; empty slots are null and
      // skipped.
      if (v != nullptr && v->mHitMask == 0xC0) ++n;
    }
    return n;
  }

  StageSetRig rig;
  rigs::TestActor target;
};

TEST_F(CStageSetGearArchTest, TheArmsStay120DegreesApartUpToTheSixteenBitSteps) {
  ASSERT_TRUE(rig.Read("# GAME # SET 3 GEAR_ARCH model 0 pos 0 500 0 rot 0 30 0 fix 7.3 interval 20 #", Models()));
  CStageSetGearArch* gear = Gear();
  ASSERT_NE(gear, nullptr);
  for (int f = 0; f < 60; ++f) {
    rig.Frame();
    // A 16-bit step is 360 / 65536 = 0.0055 degrees, so the tolerance of 0.011 allows two steps of
    // rounding.
    EXPECT_NEAR(Between(gear->GetArmMatrix(0), gear->GetArmMatrix(1)), 120.0, 0.011) << f;
    EXPECT_NEAR(Between(gear->GetArmMatrix(1), gear->GetArmMatrix(2)), 120.0, 0.011) << f;
    // The angle is kept in a half-open range: 180 may occur, -180 may not.
    EXPECT_GT(gear->GetAngle(), -180.0f);
    EXPECT_LE(gear->GetAngle(), 180.0f);
  }
  // 120 degrees are 21845.33 steps, rounded to 21845. 240 degrees are 43690.67, rounded to 43691,
  // which wraps to -21845 in a signed 16-bit value.
  EXPECT_EQ(CStageSetGearArch::Angle16(120.0f), 21845);
  EXPECT_EQ(CStageSetGearArch::Angle16(240.0f), static_cast<int16_t>(43691));
}

TEST_F(CStageSetGearArchTest, FixZeroStandsStillButHits) {
  ASSERT_TRUE(rig.Read("# GAME # SET 3 GEAR_ARCH model 0 fix 0 #", Models()));
  CStageSetGearArch* gear = Gear();
  rig.Frames(5);
  EXPECT_EQ(gear->GetAngle(), 0.0f);
  // Three body boxes and three attack volumes: standing still does not disarm the gear.
  EXPECT_EQ(gear->GetCollisionMgr().GetActiveCount(), 6);
  EXPECT_EQ(Attacks(gear), 3);
}

TEST_F(CStageSetGearArchTest, AHitRestsTheAttackForTheIntervalAndTheRestHoldsWhileStopped) {
  ASSERT_TRUE(rig.Read("# GAME # SET 3 GEAR_ARCH model 0 fix 2 interval 20 #", Models()));
  CStageSetGearArch* gear = Gear();
  rig.Frame();
  const int16_t first = gear->GetCollisionMgr().GetAttackNo();
  SAttackStatus status{};
  gear->AttackHit(&status, nullptr, nullptr);  // no target: nothing
  EXPECT_EQ(gear->IsPaused(), 0);
  gear->AttackHit(&status, &target, nullptr);
  EXPECT_EQ(gear->IsPaused(), 1);
  rig.Frames(10);
  // Ten of the twenty frames of rest have run. Stopping freezes what is left, so the 50 frames
  // that follow neither end the rest nor turn the gear.
  gear->Stop(0);
  const float angle = gear->GetAngle();
  rig.Frames(50);
  EXPECT_EQ(gear->IsPaused(), 1);
  EXPECT_EQ(gear->GetAngle(), angle);
  gear->Start(0);
  // These ten bring the running frames to twenty, and the rest ends on the frame after them.
  rig.Frames(10);
  EXPECT_EQ(gear->IsPaused(), 1);
  rig.Frame();
  EXPECT_EQ(gear->IsPaused(), 0);
  const int16_t second = gear->GetCollisionMgr().GetAttackNo();
  // The new number marks a new attack, and the volumes must carry the same one as the manager.
  EXPECT_NE(second, first);
  for (int i = 0; i < 8; ++i) {
    const CCollision* v = gear->GetCollisionMgr().GetVolume(i);
    if (v != nullptr && v->mHitMask == 0xC0) {
      EXPECT_EQ(v->mAttackNo, second);
    }
  }
}

TEST_F(CStageSetGearArchTest, StoppedBeforeItsFirstFrameItHasBodyBoxesOnly) {
  ASSERT_TRUE(rig.Read("# GAME # SET 3 GEAR_ARCH model 0 fix 2 #", Models()));
  CStageSetGearArch* gear = Gear();
  gear->Stop(0);
  rig.Frame();
  // The attack volumes are missing because no running frame has come yet to add them to the three
  // body boxes.
  EXPECT_EQ(gear->GetCollisionMgr().GetActiveCount(), 3);
  EXPECT_EQ(Attacks(gear), 0);
  EXPECT_EQ(gear->GetAngle(), 0.0f);
}

TEST_F(CStageSetGearArchTest, AModelWithoutJointOneMakesNoGear) {
  AssertRecorder asserts;
  // The script line itself still reads well; the refusal shows in the missing set and the assert
  // message.
  ASSERT_TRUE(rig.Read("# GAME # SET 3 GEAR_ARCH model 0 #", Models(1)));
  EXPECT_EQ(Gear(), nullptr);
  EXPECT_TRUE(asserts.Said("gear model needs 2 joints."));
}

}  // namespace
