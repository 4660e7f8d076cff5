/*
 * Drives the eye, a stage set that draws red orbs to itself and turns them into frames of its
 * opening motion. A set script line builds it, AbsorbOrb feeds it, and frames are run to see the
 * stored time spent until the eye is satisfied and sets its event flag. The attraction goes
 * through the global OrbCollector, which has room for one actor, so the fixture resets it before
 * and after each test and the tests watch who holds it.
 */
#include "game/stage/organ/CStageSetEye.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

// Models 0 and 1 (MOD, n joints each) and model 2 (a scene model), each with one motion of 10
// frames.
std::vector<uint8_t> Models(int joints0 = 3, int joints1 = 3) {
  return rigs::SetModelPackage({{0, rigs::SetModel(joints0), rigs::SetMotions({10.0f})},
                                {1, rigs::SetModel(joints1), rigs::SetMotions({10.0f})},
                                {2, rigs::SetModel(1, "SCM "), rigs::SetMotions({10.0f})}});
}

CStageSetEye* Eye() {
  for (CStageSet* set : StageSetRig::Sets()) {
    if (auto* eye = dynamic_cast<CStageSetEye*>(set)) return eye;
  }
  return nullptr;
}

class CStageSetEyeTest : public ::testing::Test {
 protected:
  CStageSetEyeTest() : rig(100, false) {
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    OrbCollector = SOrbCollector{};
  }
  // The works end before the collector is reset, because an eye being removed still looks at the
  // collector to let go of its own attraction.
  ~CStageSetEyeTest() override {
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    StageSetRig::EndWorks();
    OrbCollector = SOrbCollector{};
  }
  // Reading the script succeeds even when the eye is refused, so a refusal shows as a null result
  // and not as a failed read.
  CStageSetEye* Made(const std::vector<uint8_t>& models = Models()) {
    rig.Reset();
    EXPECT_TRUE(rig.Read("# GAME # SET 5 EYE model 0 1 2 pos 100 0 50 #", models));
    return Eye();
  }
  // Counts the swallowing sounds since the last call, as it empties the recorder.
  int Gulps() {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.bank == 8 && p.entry == 87;
    sounds.played.clear();
    return n;
  }

  rigs::SoundCapture sounds;
  StageSetRig rig;
};

TEST_F(CStageSetEyeTest, AModelOfMoreThanTenBonesIsRefusedWithAReport) {
  struct Case {
    int joints0;
    int joints1;
    bool made;
  } cases[] = {{10, 10, true}, {11, 3, false}, {3, 11, false}};
  for (const Case& c : cases) {
    AssertRecorder asserts;
    EXPECT_EQ(Made(Models(c.joints0, c.joints1)) != nullptr, c.made) << c.joints0 << " " << c.joints1;
    EXPECT_EQ(asserts.From("game/CStageSetEye"), !c.made);
  }
  rig.Reset();
  EXPECT_TRUE(rig.Read("# GAME # SET 5 EYE model 0 1 #", Models()));
  EXPECT_EQ(Eye(), nullptr) << "a missing third model";
}

TEST_F(CStageSetEyeTest, OrbsBuyFramesOfTheOpeningAndNothingAdvancesWithoutThem) {
  CStageSetEye* eye = Made();
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(OrbCollector.active, 1);
  EXPECT_EQ(OrbCollector.kind, 0);
  EXPECT_EQ(OrbCollector.actor, eye);
  EXPECT_EQ(OrbCollector.matrix, nullptr);
  EXPECT_FLOAT_EQ(OrbCollector.effectScale, 3.5f);
  FVECTOR at{};
  eye->GetPos(&at);
  EXPECT_FLOAT_EQ(at.x, 100.0f);

  rig.Frames(20);
  EXPECT_EQ(eye->GetStoredTime(), 0.0f);
  EXPECT_EQ(eye->GetState(), EYE_FEEDING);

  eye->AbsorbOrb(0, 5);
  EXPECT_EQ(Gulps(), 1);
  rig.Frame();
  // Five orbs bought 6 frames, 1.2 each, and the frame just run has spent one of them.
  EXPECT_FLOAT_EQ(eye->GetStoredTime(), 6.0f - 1.0f);
  rig.Frames(10);
  // After four frames the store is down from 5 to 1; the other six frames spend nothing, because a
  // frame is spent only while more than one is stored.
  EXPECT_FLOAT_EQ(eye->GetStoredTime(), 1.0f) << "kept while not more than a frame";
  EXPECT_EQ(eye->GetState(), EYE_FEEDING);

  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  eye = Made();
  ASSERT_NE(eye, nullptr);
  eye->AbsorbOrb(0, 5);
  rig.Frame();
  // Under the one-hit flag an orb is worth 8.5 frames, so five give 42.5.
  EXPECT_FLOAT_EQ(eye->GetStoredTime(), 42.5f - 1.0f);
}

TEST_F(CStageSetEyeTest, StopFreezesAndHidesItButKeepsItAttracting) {
  CStageSetEye* eye = Made();
  ASSERT_NE(eye, nullptr);
  rig.Frame();
  EXPECT_TRUE(eye->IsDrawRequested());
  // Wipes the request of the frame before, so the check below sees only what the stopped eye asks
  // for.
  gWorkMove.ClearDrawRequest(STAGE_SET_WORK_LIST);
  eye->Stop(0);
  eye->AbsorbOrb(0, 5);
  EXPECT_EQ(Gulps(), 0) << "an inactive eye takes nothing";
  rig.Frames(3);
  EXPECT_FALSE(eye->IsDrawRequested()) << "hidden";
  EXPECT_EQ(eye->GetStoredTime(), 0.0f);
  EXPECT_EQ(OrbCollector.actor, eye);
  eye->Start(0);
  eye->AbsorbOrb(0, 5);
  rig.Frame();
  // Exactly the 6 - 1 of the second feeding: the orbs offered while it was stopped were not saved
  // up.
  EXPECT_FLOAT_EQ(eye->GetStoredTime(), 5.0f);
}

TEST_F(CStageSetEyeTest, SatisfiedItSetsItsFlagAndLetsGoOfTheOrbs) {
  CStageSetEye* eye = Made();
  ASSERT_NE(eye, nullptr);
  eye->SetFlagNo(7);
  // Giving the eye its flag number also looks the flag up; flag 7 is still clear, so it goes on
  // feeding.
  EXPECT_EQ(eye->GetState(), EYE_FEEDING);
  eye->AbsorbOrb(0, 20);  // 24 frames, more than the 10 of the opening
  int frames = 0;
  while (eye->GetState() == EYE_FEEDING && frames < 40) {
    rig.Frame();
    ++frames;
  }
  EXPECT_EQ(eye->GetState(), EYE_SATISFIED);
  // The opening lasts 10 frames, and a frame either way is allowed for.
  EXPECT_GE(frames, 9);
  EXPECT_LE(frames, 11);
  EXPECT_TRUE(rig.room->event.IsFlag(7));
  EXPECT_EQ(OrbCollector.active, 0);
  EXPECT_EQ(OrbCollector.actor, nullptr);
  const float stored = eye->GetStoredTime();
  rig.Frames(3);
  EXPECT_EQ(eye->GetStoredTime(), stored) << "satisfied is final";

  // The room entered again with the flag set: the end pose at once, no attraction.
  OrbCollector = SOrbCollector{};
  eye = Made();
  ASSERT_NE(eye, nullptr);
  eye->SetFlagNo(7);
  EXPECT_EQ(eye->GetState(), EYE_SATISFIED);
  EXPECT_FALSE(eye->IsModel2Shown());
  EXPECT_EQ(OrbCollector.active, 0);
  rig.Frames(3);
  EXPECT_EQ(eye->GetState(), EYE_SATISFIED);
}

TEST_F(CStageSetEyeTest, RemovalClearsOnlyItsOwnAttraction) {
  CStageSetEye* eye = Made();
  ASSERT_NE(eye, nullptr);
  rigs::TestActor lungs;
  IActor* other = &lungs;
  // Another actor has taken over the collector, so the eye's end must leave the entry alone.
  OrbCollector.actor = other;
  eye->RequestKill();
  EXPECT_EQ(OrbCollector.actor, other);
  OrbCollector = SOrbCollector{};
  eye = Made();
  ASSERT_NE(eye, nullptr);
  eye->RequestKill();
  EXPECT_EQ(OrbCollector.active, 0);
  EXPECT_EQ(OrbCollector.actor, nullptr);
}

}  // namespace
