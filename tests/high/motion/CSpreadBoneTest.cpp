/*
 * Sends bones flying away from bone 0 and follows them through set-up, movement and collision.
 * SetBone or Init turns the byte triples of an SSpreadParam into entries and runs one Update (0);
 * each later Update remembers where a bone was and then moves its world matrix, and CheckCollision
 * compares the two places through the bounce hook. That order matters: a crossing is seen only if
 * an Update has stored the place before it. The fixture swaps the hook for FloorBounce and seeds
 * gMtRandom, both shared by all tests, so that results repeat.
 */
#include "high/motion/CSpreadBone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "high/work/CMtRandom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/TestBones.h"
#include "tests/support/VectorChecks.h"

namespace {

using Bones = test::TestBones<6>;
using test::ExpectPoint;

// A triple is a bone number, a group number and a link flag; SPREAD_BONE_END closes the list.
// Equal minimum and maximum speeds make the random draw irrelevant: 5 + draw x 0 is 5. Gravity 0
// with growth and damping of 1 lets the Update (0) inside the set-up leave the velocities as they
// were. The triples are kept by pointer, so the array must outlive the parameter's use.
SSpreadParam Param(const uint8_t* triples) {
  SSpreadParam param{};
  param.minSpeed = 5.0f;
  param.maxSpeed = 5.0f;
  param.gravity = 0.0f;
  param.gravityGrowth = 1.0f;
  param.gravityLimit = 100.0f;
  param.damping = 1.0f;
  param.restitution = 0.5f;
  param.rotationMode = 0;
  param.bones = triples;
  return param;
}

// Writes the translation row only, so a rotation the bone has gathered stays in rows 0 to 2.
void Place(Bones* bones, int i, float x, float y, float z) {
  bones->worlds[i].m[3][0] = x;
  bones->worlds[i].m[3][1] = y;
  bones->worlds[i].m[3][2] = z;
}

// A scenery of one floor at y = 0: a crossing comes back to the floor and bounces.
struct FloorBounce {
  static bool Bounce(FVECTOR* position, const FVECTOR* previous, FVECTOR* velocity, float restitution,
                     SCollisionPoly* hit, IActor* owner) {
    // Counted before the crossing is tested, so calls includes the entries that did not bounce.
    ++calls;
    lastOwner = owner;
    lastRestitution = restitution;
    if (!(position->y < 0.0f && previous->y >= 0.0f) || hit != nullptr) return false;
    position->y = 0.0f;
    // The sign flips and the speed is scaled: -4 with a restitution of 0.5 becomes 2.
    velocity->y = -velocity->y * restitution;
    return true;
  }
  static inline int calls = 0;
  static inline IActor* lastOwner = nullptr;
  static inline float lastRestitution = 0.0f;
};

class CSpreadBoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
    FloorBounce::calls = 0;
    CSpreadBone::SetBounceForTest(&FloorBounce::Bounce);
  }
  // The hook is static and would otherwise stay in place for CSpreadBone objects of later tests.
  void TearDown() override { CSpreadBone::SetBounceForTest(nullptr); }
};

TEST_F(CSpreadBoneTest, VelocitiesPerGroup) {
  Bones bones;
  Place(&bones, 2, 10, 0, 0);
  Place(&bones, 3, 0, 10, 0);
  Place(&bones, 4, 0, 0, -3);
  // Bone 1 sits on bone 0; bones 2 and 3 form one group; bone 4 another.
  const uint8_t triples[] = {1, 0, 0, 2, 1, 0, 3, 1, 0, 4, 2, 0, SPREAD_BONE_END};
  SSpreadParam param = Param(triples);
  CSpreadBone spread;
  spread.SetBone(bones.pointers.data(), &param, 6, nullptr);
  ASSERT_EQ(spread.GetEntryNum(), 4);
  ExpectPoint(spread.GetEntry(0).velocity, 0, 0, 0, "on bone 0: no direction");
  ExpectPoint(spread.GetEntry(1).velocity, 5, 0, 0, "away from bone 0");
  ExpectPoint(spread.GetEntry(2).velocity, 5, 0, 0, "the group's velocity");
  ExpectPoint(spread.GetEntry(3).velocity, 0, 0, -5, "a new group");
  EXPECT_EQ(spread.GetEntry(1).velocity.w, 1.0f);
  ExpectPoint(spread.GetEntry(2).position, 0, 10, 0, "position");

  // One draw per group, scaled into [min, max].
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  // The same seed again, but now with a real range: a draw d in the generator's order gives the
  // speed 2 + d x 4.
  param.minSpeed = 2.0f;
  param.maxSpeed = 6.0f;
  spread.SetBone(bones.pointers.data(), &param, 6, nullptr);
  CMtRandom draws;
  draws.SetSeed(CMtRandom::DEFAULT_SEED);
  // Group 0 uses up a draw although its bone has no direction, so group 1 takes the second draw
  // and group 2 the third. Bone 3 shares the velocity of bone 2 and draws nothing.
  draws.GetFloat();  // bone 1's group
  EXPECT_FLOAT_EQ(spread.GetEntry(1).velocity.x, 2.0f + draws.GetFloat() * 4.0f);
  EXPECT_FLOAT_EQ(spread.GetEntry(3).velocity.z, -(2.0f + draws.GetFloat() * 4.0f));
}

TEST_F(CSpreadBoneTest, BadTriplesAreSkipped) {
  Bones bones;
  Place(&bones, 2, 10, 0, 0);
  const uint8_t triples[] = {44, 0, 0, 6, 0, 0, 2, 0, 0, SPREAD_BONE_END};
  SSpreadParam param = Param(triples);
  CSpreadBone spread;
  AssertRecorder asserts;
  spread.SetBone(bones.pointers.data(), &param, 6, nullptr);
  ASSERT_EQ(spread.GetEntryNum(), 1);
  ExpectPoint(spread.GetEntry(0).velocity, 5, 0, 0, "the good triple");
  // 44 breaks both limits but is reported once, since the first failed check drops the triple. 6
  // passes that check and fails the second, because bones 0 to 5 exist.
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].expr, "BoneNo < MOD_JNT_MAX");
  EXPECT_EQ(asserts.reports[1].expr, "BoneNo < mBoneNum");

  // The 45th entry ends the set-up.
  std::vector<uint8_t> many;
  // The same bone may be listed repeatedly. Of the 46 triples, the first MOD_JNT_MAX are kept and
  // the next one stops the loop, so there is one report and not one for each triple left over.
  for (int i = 0; i < 46; ++i) many.insert(many.end(), {2, 0, 0});
  many.push_back(SPREAD_BONE_END);
  param.bones = many.data();
  asserts.Clear();
  spread.SetBone(bones.pointers.data(), &param, 6, nullptr);
  EXPECT_EQ(spread.GetEntryNum(), MOD_JNT_MAX);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(CSpreadBoneTest, UpdateMovesFallsAndSpins) {
  Bones bones;
  Place(&bones, 0, 0, 50, 0);
  Place(&bones, 1, 10, 50, 0);
  Place(&bones, 2, 0, 50, 10);
  const uint8_t triples[] = {1, 0, 0, 2, 1, 1, SPREAD_BONE_END};
  SSpreadParam param = Param(triples);
  param.gravity = -30.0f;
  param.gravityGrowth = 2.0f;
  param.gravityLimit = -70.0f;
  param.damping = 0.5f;
  param.rotationMode = 1;
  CSpreadBone spread;
  spread.SetBone(bones.pointers.data(), &param, 6, nullptr);
  // Init's Update (0) already damped and grew once: velocity x 2.5, gravity min(-60, -70).
  ExpectPoint(spread.GetEntry(0).velocity, 2.5f, 0, 0, "damped by Init");
  EXPECT_EQ(spread.GetGravity(), -70.0f);

  spread.Update(2.0f);
  // Damping counts once per call whatever the step: Update (0) took x from 5 to 2.5 and Update (2)
  // takes it to 1.25. Gravity does follow the step: -70 x 2 = -140, held at -100. The bone then
  // moves by the new velocity: 10 + 2 x 1.25 = 12.5 and 50 - 2 x 100 = -150.
  const CSpreadBone::Entry& free = spread.GetEntry(0);
  ExpectPoint(free.velocity, 1.25f, -100, 0, "falls no faster than 100");
  ExpectPoint(free.position, 10, 50, 0, "where it was");
  ExpectPoint(FVECTOR{bones.worlds[1].m[3][0], bones.worlds[1].m[3][1], bones.worlds[1].m[3][2], 1}, 12.5f, -150, 0,
              "moved by step x velocity");
  EXPECT_EQ(bones.worlds[1].m[3][3], 1.0f);
  // A free entry turns 10 degrees per step about its own Z; a linked one does not.
  EXPECT_NEAR(bones.worlds[1].m[0][0], std::cos(0.34906584f), 1e-5f);
  // 10 degrees x step 2 is 20 degrees, or 0.349 radians. The Update (0) of the set-up added no
  // turn.
  EXPECT_NEAR(bones.worlds[1].m[0][1], std::sin(0.34906584f), 1e-5f);
  EXPECT_EQ(bones.worlds[2].m[0][0], 1.0f);

  // Gravity never grows beyond its limit.
  param.gravity = 1.0f;
  param.gravityLimit = 3.0f;
  spread.SetBone(bones.pointers.data(), &param, 6, nullptr);
  // The set-up's own Update grows 1 to 2; the next would give 4, which the limit cuts to 3.
  EXPECT_EQ(spread.GetGravity(), 2.0f);
  spread.Update(1.0f);
  EXPECT_EQ(spread.GetGravity(), 3.0f);
  spread.Update(1.0f);
  EXPECT_EQ(spread.GetGravity(), 3.0f);

  const FVECTOR push{1, 2, 3, 4};
  const FVECTOR before = spread.GetEntry(1).velocity;
  // Entry 1 is linked and still receives the push, in all four components including w.
  spread.AddVelocity(&push);
  const FVECTOR after = spread.GetEntry(1).velocity;
  EXPECT_EQ(after.x - before.x, 1.0f);
  EXPECT_EQ(after.w - before.w, 4.0f);
}

TEST_F(CSpreadBoneTest, OnlyHitEntriesSpinInModeTwo) {
  FMATRIX worlds[3];
  for (FMATRIX& m : worlds) Vu0UnitMatrix(&m);
  worlds[1].m[3][1] = 1.0f;
  worlds[2].m[3][1] = 100.0f;
  const uint8_t triples[] = {1, 0, 0, 2, 1, 0, SPREAD_BONE_END};
  SSpreadParam param = Param(triples);
  param.minSpeed = param.maxSpeed = 0.0f;
  param.gravity = -2.0f;
  param.rotationMode = 2;
  CSpreadBone spread;
  // Init takes the world matrices as one array, where SetBone takes pointers to bones.
  spread.Init(nullptr, worlds, &param, 3, nullptr);
  spread.Update(1.0f);
  // The result counts the entries tested, not the hits: bone 1 falls from 1 to -1 and crosses the
  // floor, bone 2 only reaches 98.
  EXPECT_EQ(spread.CheckCollision(), 2);
  EXPECT_EQ(spread.GetEntry(0).hitCount, 1);
  EXPECT_EQ(spread.GetEntry(1).hitCount, 0);
  // The spin is applied in Update from the hit count, so a hit shows one Update later.
  spread.Update(1.0f);
  EXPECT_NE(worlds[1].m[0][0], 1.0f) << "hit: spins";
  EXPECT_EQ(worlds[2].m[0][0], 1.0f) << "not hit yet";
}

TEST_F(CSpreadBoneTest, BouncesMoveLinkedGroupsTogether) {
  Bones bones;
  Place(&bones, 1, 0, 1, 10);
  Place(&bones, 2, 0, 5, 10);
  Place(&bones, 3, 0, 1, -10);
  const uint8_t triples[] = {1, 0, 1, 2, 0, 0, 3, 1, 0, SPREAD_BONE_END};
  SSpreadParam param = Param(triples);
  param.minSpeed = param.maxSpeed = 0.0f;
  CSpreadBone spread;
  // Only the address matters here: FloorBounce stores it and the test compares it.
  IActor* owner = reinterpret_cast<IActor*>(&bones);
  spread.SetBone(bones.pointers.data(), &param, 6, owner);
  const FVECTOR down{0, -4, 0, 0};
  spread.AddVelocity(&down);
  spread.Update(1.0f);  // bone 1 goes to -3, bone 2 to 1, bone 3 to -3

  EXPECT_EQ(spread.CheckCollision(), 3);
  EXPECT_EQ(FloorBounce::calls, 3);
  EXPECT_EQ(FloorBounce::lastOwner, owner);
  EXPECT_EQ(FloorBounce::lastRestitution, 0.5f);
  // The linked entry is put back on the floor; its group moves by the same correction (+3, the
  // push that put it back, not its whole move over the frame, -1), so the group keeps its shape,
  // and takes its velocity.
  EXPECT_EQ(bones.worlds[1].m[3][1], 0.0f);
  EXPECT_EQ(spread.GetEntry(0).velocity.y, 2.0f);
  EXPECT_EQ(spread.GetEntry(0).hitCount, 1);
  // 1 + 3 = 4, which keeps bone 2 four above bone 1, as at the start with 5 and 1.
  EXPECT_EQ(bones.worlds[2].m[3][1], 4.0f);
  EXPECT_EQ(spread.GetEntry(1).velocity.y, 2.0f);
  // Bone 2 never crossed the floor itself; the hit of its linked partner is counted for it too.
  EXPECT_EQ(spread.GetEntry(1).hitCount, 1);
  // A free entry of another group bounces alone.
  EXPECT_EQ(bones.worlds[3].m[3][1], 0.0f);
  EXPECT_EQ(spread.GetEntry(2).hitCount, 1);

  // Hit counts stop at 10.
  for (int frame = 0; frame < 20; ++frame) {
    Place(&bones, 3, 0, 1, -10);
    // A step of 0 moves nothing but stores y = 1 as the former place, so putting the bone at -1 by
    // hand makes a fresh crossing in every round.
    spread.Update(0.0f);
    Place(&bones, 3, 0, -1, -10);
    spread.CheckCollision();
  }
  EXPECT_EQ(spread.GetEntry(2).hitCount, 10);
}

}  // namespace
