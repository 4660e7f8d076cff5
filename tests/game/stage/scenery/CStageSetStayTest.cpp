/*
 * Reads STAY blocks with a small model package and checks placement, joints, collision, effect and
 * the cases in which no set is made. After Read, a set is looked up by its number, and a frame
 * must run before its world matrix is checked. MovingSet stands in the same work list as a parent
 * whose matrix the test changes by hand. Parents named by const are tested both when they answer
 * and when they do not.
 */
#include "game/stage/scenery/CStageSetStay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"

namespace {

using rigs::StageSetRig;

// Model 0 has three joints and a motion, and its sets have bones. Model 1 has two joints and no
// motion, and its sets report 0 bones.
std::vector<uint8_t> Models() {
  return rigs::SetModelPackage({{0, rigs::SetModel(3), rigs::SetMotions({20.0f})}, {1, rigs::SetModel(2), {}}});
}

// Searches by number and type together, so a set of another type with the same number is not
// returned.
CStageSetStay* Stay(int number) { return dynamic_cast<CStageSetStay*>(CStageSet::SearchStageSet(number, SSTYPE_STAY)); }

// A set of list 3 whose world matrix the test moves (a lift, say).
class MovingSet : public CWork, public CStageSet {
 public:
  explicit MovingSet(int number) {
    // The number a block's const key uses to name this set as its parent.
    mNo = number;
    mType = 14;
    Vu0UnitMatrix(&matrix);
    CWork::LinkCreated(this, STAGE_SET_WORK_LIST);
    Register();
  }
  ~MovingSet() override {
    // The object belongs to the test, not to the list, so it must leave the list before it dies.
    // An index of -1 means it is in no list, and there is nothing to unlink.
    if (GetListIndex() != -1) gWorkMove.Unlink(this);
  }
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  // Offers only its whole-set matrix, joint -1. Other joints give null, which the missing-joint
  // case relies on.
  const FMATRIX* GetMatrix(int joint) override { return joint == -1 ? &matrix : nullptr; }
  FMATRIX matrix;
};

TEST(CStageSetStayTest, ACutsceneBlockWithoutAModelMakesNothing) {
  StageSetRig rig;
  // Set 1 has a position but no model and is left out; set 2 shows that the reader goes on to the
  // next block.
  ASSERT_TRUE(rig.Read("# DEMO # SET 1 STAY pos 1 2 3 # SET 2 STAY model 1 #", Models(), 1));
  EXPECT_EQ(StageSetRig::NumbersAndTypes(), (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST(CStageSetStayTest, ParentsThatAreNotThereLeaveTheBaseMatrix) {
  struct Case {
    const char* name;
    std::string parent;
  };
  const Case cases[] = {
      {"no set 40", "const 40 -1"},
      {"a joint set 9 does not have", "const 9 5"},
      {"a stage joint past its joints", "const -1 7"},
  };
  for (const Case& c : cases) {
    StageSetRig rig;
    MovingSet parent(9);
    // Makes a wrongly used parent visible: with set 9 applied, y would be 520 instead of 20.
    parent.matrix.m[3][1] = 500.0f;
    ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 1 pos 10 20 30 " + c.parent + " #", Models())) << c.name;
    rig.Frame();
    const FMATRIX* world = Stay(1)->GetMatrix(-1);
    EXPECT_EQ(world->m[3][0], 10.0f) << c.name;
    EXPECT_EQ(world->m[3][1], 20.0f) << c.name;
    EXPECT_EQ(world->m[3][2], 30.0f) << c.name;
  }
}

TEST(CStageSetStayTest, GetMatrixAnswersOnlyForJointsTheSetHas) {
  StageSetRig rig;
  ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 0 # SET 2 STAY model 1 #", Models()));
  rig.Frame();
  CStageSetStay* boned = Stay(1);
  CStageSetStay* plain = Stay(2);
  // Joints count from 0, so with three bones 2 is the last valid one. The plain set falls back on
  // its model's two joints and ends at 1. Of the negative numbers, -1 stands for the set as a
  // whole, and -2 gives null.
  EXPECT_EQ(boned->GetBoneNum(), 3);
  EXPECT_NE(boned->GetMatrix(2), nullptr);
  EXPECT_EQ(boned->GetMatrix(3), nullptr);
  EXPECT_EQ(plain->GetBoneNum(), 0);
  EXPECT_NE(plain->GetMatrix(1), nullptr) << "the model's own joint";
  EXPECT_EQ(plain->GetMatrix(2), nullptr);
  EXPECT_EQ(plain->GetMatrix(-2), nullptr);
}

TEST(CStageSetStayTest, StopLetsPlayersThroughUntilStartAndStartSpawnsTheEffectAgain) {
  StageSetRig rig;
  ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 1 hit sphere 0 0 0 50 eff E 3 #", Models()));
  CStageSetStay* set = Stay(1);
  ASSERT_NE(set, nullptr);
  // A player's body inside the sphere is pushed out while the collision is on.
  test::CollisionActor body(0, {{COLLISION_ENTRY_PUSH, test::Sphere(10)}}, ACTOR_KIND_PLAYER);
  body.Activate(0);
  // One collision frame by hand. The order matters: the sets move and the body updates between
  // BeginFrame and EndFrame, and the push is read after EndFrame. The body is put back at x 30 on
  // each call, so an earlier push does not carry over.
  const auto pushed = [&] {
    body.Place(0, 30, 0, 0);
    rig.room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    body.manager.Update(0, 1.0f);
    rig.room->collisionGame.EndFrame();
    return body.Moved().x != 0.0f;
  };
  EXPECT_TRUE(pushed());
  // Stop(1) turns off the collision but leaves the set shown, unlike Stop(0) further down, which
  // hides it too.
  set->Stop(1);
  EXPECT_FALSE(pushed()) << "walk-through";
  EXPECT_TRUE(set->IsEnabled()) << "still shown";
  set->Start(0);
  EXPECT_TRUE(pushed());
  // Stop(0) hides the set and ends its effect; Start spawns it again at the next update.
  EXPECT_TRUE(set->IsEffectStarted());
  set->Stop(0);
  EXPECT_FALSE(set->IsEnabled());
  set->Start(0);
  EXPECT_FALSE(set->IsEffectStarted());
  rig.Frame();
  EXPECT_TRUE(set->IsEffectStarted());
}

TEST(CStageSetStayTest, ASetOnAMovingSetFollowsItWithItsCollision) {
  StageSetRig rig;
  MovingSet lift(7);
  ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 1 pos 0 100 0 hit sphere 0 0 0 20 const 7 -1 #", Models()));
  CStageSetStay* set = Stay(1);
  for (float x : {0.0f, 250.0f, 400.0f}) {
    // Moved before the frame, so the set and its volume must follow within the same update,
    // without a frame of lag. The set's own y of 100 is kept on top of the lift's x.
    lift.matrix.m[3][0] = x;
    rig.Frame();
    EXPECT_EQ(set->GetMatrix(-1)->m[3][0], x);
    EXPECT_EQ(set->GetMatrix(-1)->m[3][1], 100.0f);
    CCollision* volume = set->GetCollisionMgr().GetVolume(0);
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->mCentre.x, x);
  }
}

TEST(CStageSetStayTest, AlphaWithoutAHitVolumeStaysOpaque) {
  StageSetRig rig;
  ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 1 alpha on #", Models()));
  rig.Frames(2);
  // 128 is the opaque value; alpha alone does not lower it.
  EXPECT_EQ(Stay(1)->GetFade(), 128);
  EXPECT_EQ(Stay(1)->GetCollisionMgr().GetActiveCount(), 0);
}

TEST(CStageSetStayTest, TooManyBonesMakeNoSet) {
  StageSetRig rig;
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 0 #",
                       rigs::SetModelPackage({{0, rigs::SetModel(17), rigs::SetMotions({10.0f})}})));
  // Read has returned true all the same, so the refusal shows in the empty list and the recorded
  // assert.
  EXPECT_TRUE(StageSetRig::Sets().empty());
  EXPECT_TRUE(asserts.Saw("BoneNum <= SSS_BONE_MAX"));
}

}  // namespace
