/*
 * Reads a stage script line and a model package built in memory into a CStageSetYure, then checks
 * its cloth chains, bones and motion frame. A test hands StageSetRig::Read a package from Models,
 * or one put together by hand, and fetches the result with Yure, which gives null unless exactly
 * one set of the right type exists. The work rate is a global, so the fixture notes it and puts it
 * back.
 */
#include "game/stage/scenery/CStageSetYure.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

using rigs::StageSetRig;

// Model 0: three joints, a looping motion of 100 frames, the cloth text given.
std::vector<uint8_t> Models(const std::string& cloth, bool withCloth = true) {
  rigs::SetModelEntry entry{0, rigs::SetModel(3), rigs::SetMotions({100.0f})};
  // The set takes its cloth text from item 3; leaving the item out gives a model without cloth.
  if (withCloth) entry.items.emplace_back(3, formats::TextBytes(cloth));
  return rigs::SetModelPackage({entry});
}

const std::string kCloth = "ClothNum 1 ClothNo 0 Stiffness 0.5 SpringForce 0.2 Gravity 0 -1 0 Bone 1 Y Bone 2 Y End";

CStageSetYure* Yure() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetYure*>(sets[0]) : nullptr;
}

class CStageSetYureTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the rig is already torn down at the
  // restored rate.
  ~CStageSetYureTest() override { gWorkRate.mRate[0] = rate0; }
  StageSetRig rig;
  float rate0 = gWorkRate.mRate[0];
};

TEST_F(CStageSetYureTest, TheFactorsScaleEveryChainAndDefaultToZero) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 fparam0 2 fparam1 0.5 #", Models(kCloth)));
  CStageSetYure* set = Yure();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetChainNum(), 1);
  // fparam0 multiplies the text's SpringForce, 0.2 * 2 = 0.4, and fparam1 its Stiffness, 0.5 * 0.5
  // = 0.25.
  EXPECT_FLOAT_EQ(set->GetChain(0).mSpringForce, 0.4f);
  EXPECT_FLOAT_EQ(set->GetChain(0).mStiffness, 0.25f);
  rig.Reset();
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 #", Models(kCloth)));
  ASSERT_NE(Yure(), nullptr);
  // A factor missing from the script counts as 0, not 1, so the text's own values are wiped out.
  EXPECT_EQ(Yure()->GetChain(0).mSpringForce, 0.0f);
  EXPECT_EQ(Yure()->GetChain(0).mStiffness, 0.0f);
}

TEST_F(CStageSetYureTest, AfterSettlingTheChainsRunWithTheirOwnGravity) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 fparam0 1 fparam1 1 #", Models(kCloth)));
  CStageSetYure* set = Yure();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetChain(0).mGravity[1], -1.0f);
  EXPECT_EQ(set->GetChain(0).mEnable, 1);
  // The bone holds the chain's address, so the chain has to stay where it is while the bone uses
  // it.
  EXPECT_EQ(set->GetBone(2)->mpConstraint, &set->GetChain(0));
}

TEST_F(CStageSetYureTest, NoClothItemNoSetAndTooManyChainsAreClampedToSix) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 #", Models("", false)));
  EXPECT_TRUE(StageSetRig::Sets().empty());
  AssertRecorder asserts;
  std::string cloth = "ClothNum 9";
  for (int i = 0; i < 9; ++i) cloth += " ClothNo " + std::to_string(i) + " Stiffness 0.5 End";
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 #", Models(cloth)));
  ASSERT_NE(Yure(), nullptr);
  // The nine chains are all numbered and closed with End, so the limit alone cuts them off; the
  // set is still made.
  EXPECT_EQ(Yure()->GetChainNum(), SSYURE_CHAINS);
  EXPECT_TRUE(asserts.Said("cloth num over."));
}

TEST_F(CStageSetYureTest, ACutClothTextIsReadOnlyWithinItsItem) {
  // A cloth item of 16 bytes without a NUL, the next item right behind it: read on, the two
  // would make "... End ClothNum 2 ...".
  rigs::SetModelEntry entry{0, rigs::SetModel(3), rigs::SetMotions({100.0f})};
  const std::string text = "Stiffness 0.5 En";
  ASSERT_EQ(text.size(), 16u);
  entry.items.emplace_back(3, std::vector<uint8_t>(text.begin(), text.end()));
  entry.items.emplace_back(4, formats::TextBytes("d ClothNum 2 ClothNo 0 End ClothNo 1 End"));
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 fparam1 1 #", rigs::SetModelPackage({entry})));
  ASSERT_NE(Yure(), nullptr);
  // ClothNum stands in item 4 only, so a reader that keeps to the 16 bytes finds no count and
  // makes no chain.
  EXPECT_EQ(Yure()->GetChainNum(), 0);
}

TEST_F(CStageSetYureTest, AtHalfSpeedTheMotionRunsAtAQuarter) {
  ASSERT_TRUE(rig.Read("# GAME # SET 1 YURE model 0 #", Models(kCloth)));
  CStageSetYure* set = Yure();
  const float start = set->GetDraw()->GetFrame();
  gWorkRate.mRate[0] = 0.5f;
  rig.Frames(8);
  // The rate counts twice: 0.5 * 0.5 = 0.25 motion frames per frame, which over 8 frames makes
  // 2.0. The chain gets the same 0.25.
  EXPECT_FLOAT_EQ(set->GetDraw()->GetFrame() - start, 2.0f);
  EXPECT_FLOAT_EQ(set->GetChain(0).mRate, 0.25f);
}

}  // namespace
