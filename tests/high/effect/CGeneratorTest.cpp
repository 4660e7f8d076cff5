/*
 * Runs generators in the rig and checks when they spawn, where, and what their children take over.
 * A test fills a GeneratorSpec, Register turns it into record bytes under the next number, Make
 * creates a generator from that number, and env.Frame then moves it and lets it spawn. The child
 * effect that SetUp registers under 0 loops, so children stay in the effect list and its growth
 * can be read as spawns. Values written to a generator between its creation and its first frame
 * already count in that frame.
 */
#include "high/effect/CGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "high/motion/CCurve.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/ExactBytes.h"

namespace {

class CGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    child.Loop(true);
    ASSERT_TRUE(gEffectMgr.Register(child.bytes.data(), 532, 0));
  }

  // Registers the written generator record under the next number from 1.
  int16_t Register(const formats::GeneratorSpec& spec) {
    std::vector<uint8_t>& record = records.emplace_back(formats::WriteGenerator(spec));
    // Counting after the insertion makes the first number 1. The deque keeps earlier records in
    // place while later ones are added.
    const auto no = static_cast<int16_t>(records.size());
    // EXPECT, since gtest's fatal checks cannot be used in a function that returns a value.
    EXPECT_TRUE(gGeneratorMgr.Register(record.data(), static_cast<uint32_t>(record.size()), no));
    return no;
  }
  static CGenerator* Make(int16_t no, const FMATRIX* matrix = nullptr) {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    return CGenerator::Create(matrix != nullptr ? matrix : &identity, nullptr, no, nullptr);
  }
  // A generator made from the description (of effect 0 unless told otherwise).
  CGenerator* Spawn(const formats::GeneratorSpec& spec, const FMATRIX* matrix = nullptr) {
    return Make(Register(spec), matrix);
  }

  // The frames (1-based) on which the effect list grew.
  std::vector<int> SpawnFrames(int frames) {
    // Two spawns in one frame are listed once. A child leaving in the frame another arrives would
    // hide the spawn, which is why the children have to loop.
    std::vector<int> at;
    int before = rigs::EffectEnv::Count(EFFECT_LIST_EFFECT);
    for (int frame = 1; frame <= frames; ++frame) {
      env.Frame();
      const int now = rigs::EffectEnv::Count(EFFECT_LIST_EFFECT);
      if (now > before) at.push_back(frame);
      before = now;
    }
    return at;
  }

  // The length of a matrix row is the scale along that axis.
  static float RowLength(const FMATRIX& m, int row) {
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
  }

  formats::EffectRecord child;
  std::deque<std::vector<uint8_t>> records;
  rigs::EffectEnv env;
};

TEST_F(CGeneratorTest, TheRegistryRefusesShortRecordsAndGivesLengths) {
  AssertRecorder asserts;
  formats::GeneratorSpec spec;
  spec.life = 30;
  const std::vector<uint8_t> bytes = formats::WriteGenerator(spec);
  const test::ExactBytes shortRecord(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
  EXPECT_FALSE(gGeneratorMgr.Register(shortRecord.data(), shortRecord.size(), 3));
  EXPECT_EQ(asserts.Count(), 1u);
  const test::ExactBytes record(bytes);
  spec.loop = 1;
  const test::ExactBytes looping(formats::WriteGenerator(spec));
  ASSERT_TRUE(gGeneratorMgr.Register(record.data(), record.size(), 3));
  ASSERT_TRUE(gGeneratorMgr.Register(looping.data(), looping.size(), 4));
  EXPECT_EQ(gGeneratorMgr.GetLength(3), 30.0f);
  EXPECT_EQ(gGeneratorMgr.GetLength(4), 1000000.0f);
  EXPECT_EQ(gGeneratorMgr.GetLength(5), -1.0f);
  // Numbers 3 and 4 are in use, so GENERATOR_MGR_SIZE - 2 more fill the registry.
  for (int16_t no = 5; no < 5 + GENERATOR_MGR_SIZE - 2; ++no) {
    ASSERT_TRUE(gGeneratorMgr.Register(record.data(), 90, no));
  }
  asserts.Clear();
  EXPECT_FALSE(gGeneratorMgr.Register(record.data(), 90, 999));
  EXPECT_EQ(asserts.Count(), 1u);
  asserts.Clear();
  // Even with a null matrix the one report is about the missing record.
  EXPECT_EQ(CGenerator::Create(nullptr, nullptr, 999, nullptr), nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "pPara");
  EXPECT_EQ(asserts.reports[0].line, 143);
}

TEST_F(CGeneratorTest, TheIntervalIsTheBasePlusAMaskedRandomNumber) {
  formats::GeneratorSpec spec;
  spec.loop = 1;
  spec.interval = 10;
  spec.firstSpawn = 1;
  // The mask keeps the low two bits of the random number, 0 to 3, so the gaps run from 10 to 13.
  // 400 frames hold at least 30 gaps, enough for all four lengths to turn up.
  spec.mask = 3;
  Spawn(spec);
  const std::vector<int> at = SpawnFrames(400);
  ASSERT_GT(at.size(), 10u);
  std::set<int> gaps;
  for (size_t i = 1; i < at.size(); ++i) gaps.insert(at[i] - at[i - 1]);
  EXPECT_EQ(gaps, (std::set<int>{10, 11, 12, 13}));

  // Ends the first generator and its children, which would otherwise add to the counts.
  rigs::EffectEnv::EndAllWorks();
  spec.mask = 0;
  Spawn(spec);
  EXPECT_EQ(SpawnFrames(60), (std::vector<int>{1, 11, 21, 31, 41, 51}));
}

TEST_F(CGeneratorTest, TheFirstSpawnWaitsForTheStartDelayEvenWhenTheIntervalIsLonger) {
  formats::GeneratorSpec spec;
  spec.firstSpawn = 5;
  // The interval counts from the first spawn: 5, then 5 + 50 = 55.
  spec.interval = 50;
  Spawn(spec);
  EXPECT_EQ(SpawnFrames(60), (std::vector<int>{5, 55}));
}

TEST_F(CGeneratorTest, ARampGrowsTheScaleAndHoldsItsEnd) {
  formats::GeneratorSpec spec;
  spec.startScale = 1.0f;
  spec.endScale = 3.0f;
  // The scale grows by (3 - 1) / 20 = 0.1 a frame, but frame 1 still has the start scale: frame 11
  // has 2 and frame 21 has 3.
  spec.ramp = 20;
  CGenerator* generator = Spawn(spec);
  std::vector<float> bases;
  for (int frame = 1; frame <= 25; ++frame) {
    env.Frame();
    bases.push_back(RowLength(generator->mSpawnMatrix, 0));
  }
  EXPECT_NEAR(bases[0], 1.0f, 1e-5f);
  EXPECT_NEAR(bases[10], 2.0f, 1e-5f) << "after 10 frames";
  EXPECT_NEAR(bases[20], 3.0f, 1e-5f);
  EXPECT_NEAR(bases[24], 3.0f, 1e-5f);
}

TEST_F(CGeneratorTest, ACreatorsScaleMultipliesEverySpawnPoint) {
  formats::GeneratorSpec spec;
  spec.startScale = 2.0f;
  CGenerator* generator = Spawn(spec);
  generator->mScale = 15.0f;
  env.Frame();
  EXPECT_NEAR(RowLength(generator->mSpawnMatrix, 0), 30.0f, 1e-4f) << "start scale 2 x 15, kept through the start";
  EXPECT_NEAR(RowLength(generator->mSpawnMatrix, 2), 30.0f, 1e-4f);
}

TEST_F(CGeneratorTest, TheScaleFactorIsATenthStepBelowTheBoundsDistanceOrOne) {
  struct Case {
    float low, high;
    std::set<float> factors;
  };
  std::set<float> tenths;
  // The sets are compared exactly, so these have to be float products with 0.1f. They stop at 1.9,
  // since the distance of 2 itself is not reached.
  for (int i = 0; i < 20; ++i) tenths.insert(static_cast<float>(i) * 0.1f);
  const Case cases[] = {{0.0f, 0.5f, {1.0f}}, {0.0f, 2.0f, tenths}};
  for (const Case& c : cases) {
    formats::GeneratorSpec spec;
    spec.factor[0] = c.low;
    spec.factor[1] = c.high;
    spec.ramp = 5;
    // Registered once, so that 200 generators take one registry entry. The set matches only if
    // each of the 20 tenths turns up, hence the many rounds.
    const int16_t no = Register(spec);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
      CGenerator* generator = Make(no);
      env.Frame();
      seen.insert(generator->mFactor);
      rigs::EffectEnv::EndAllWorks();
    }
    EXPECT_EQ(seen, c.factors) << c.high;
  }
}

TEST_F(CGeneratorTest, ALineSlowsToRestAndThenRunsBackwards) {
  formats::GeneratorSpec spec;
  spec.path = 0;
  spec.pathSpeed = 2.0f;
  // The speed goes 2, 1.5, 1, 0.5, 0, -0.5, -1. Nothing holds it at zero, so the path comes back
  // from 5 to 3.5.
  spec.deceleration = 0.5f;
  spec.heading = 90.0f;  // along -z
  CGenerator* generator = Spawn(spec);
  std::vector<float> zs;
  for (int i = 0; i < 7; ++i) {
    env.Frame();
    zs.push_back(-generator->mPathPos.z);
  }
  const std::vector<float> expected{2.0f, 3.5f, 4.5f, 5.0f, 5.0f, 4.5f, 3.5f};
  for (size_t i = 0; i < zs.size(); ++i) EXPECT_NEAR(zs[i], expected[i], 1e-4f) << i;
}

TEST_F(CGeneratorTest, ACurvePathEndsAtTheCurvesEndAndAMissingCurveEndsTheGenerator) {
  const std::vector<uint8_t> item = formats::WriteCurve({{0, 0, 0}, {10, 0, 0}});
  ASSERT_NE(gCurveMgr.Entry(item.data(), static_cast<uint32_t>(item.size()), 4), nullptr);
  formats::GeneratorSpec spec;
  spec.path = 1;
  spec.curve = 4;
  // The curve parameter is 0 in the first frame and grows by 0.25 a frame: frame 3 is at 0.5, x 5,
  // and frame 5 at 1, x 10. Frame 8 would be at 1.75.
  spec.pathSpeed = 0.25f;
  CGenerator* generator = Spawn(spec);
  std::vector<float> xs;
  for (int i = 0; i < 8; ++i) {
    env.Frame();
    xs.push_back(generator->mPathPos.x);
  }
  EXPECT_NEAR(xs[0], 0.0f, 1e-4f);
  EXPECT_NEAR(xs[2], 5.0f, 1e-4f);
  EXPECT_NEAR(xs[4], 10.0f, 1e-4f);
  EXPECT_NEAR(xs[7], 10.0f, 1e-4f) << "a parameter beyond 1 stays at the end";

  AssertRecorder asserts;
  // No curve is entered under 5. The first generator still runs in the next frame, so a single
  // report also shows that staying at the curve's end raises none.
  spec.curve = 5;
  CGenerator* lost = Spawn(spec);
  env.Frame();
  EXPECT_EQ(lost->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 314);
}

TEST_F(CGeneratorTest, ChildrenFollowTheSpawnMatrixByTheChildLinkAndInheritTheGenerator) {
  struct Case {
    uint8_t link;
    bool followed;
    int mode;
  };
  // Link 0 gives the child its place once; the others bind it to the generator's mSpawnMatrix,
  // whole or by position alone. The mode given for link 0 is not compared.
  for (const Case& c : {Case{0, false, 0}, Case{1, true, EFFECT_LINK_WHOLE}, Case{2, true, EFFECT_LINK_POSITION}}) {
    formats::GeneratorSpec spec;
    spec.childLink = c.link;
    spec.path = 0;
    spec.pathSpeed = 1.0f;
    FMATRIX placed;
    Vu0UnitMatrix(&placed);
    placed.m[3][1] = 40.0f;
    CGenerator* generator = Spawn(spec, &placed);
    generator->mEndFlag = 1;
    generator->mHide = 1;
    generator->mOwnRate = 0.5f;
    generator->mRateMask |= 0x400;
    generator->mOverrideMode = 3;
    generator->mOverrideColour[3] = 0x20;
    env.Frame();
    auto* effect = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mpParentMatrix == &generator->mSpawnMatrix, c.followed) << int{c.link};
    if (c.followed) {
      EXPECT_EQ(effect->mLinkMode, c.mode);
    }
    FMATRIX world;
    effect->GetWorldMatrix(&world);
    EXPECT_FLOAT_EQ(world.m[3][1], 40.0f) << int{c.link};
    // Holds for link 0 too: having the generator as parent work is separate from following its
    // matrix.
    EXPECT_EQ(effect->mpParentWork.GetLinked(), generator);
    EXPECT_EQ(effect->mEndFlag, 1);
    EXPECT_EQ(effect->mHide, 1);
    EXPECT_EQ(effect->mOwnRate, 0.5f);
    EXPECT_NE(effect->mRateMask & 0x400, 0u);
    EXPECT_EQ(effect->mOverrideMode, 3);
    EXPECT_EQ(effect->mOverrideColour[3], 0x20);
    // Empties the effect list, so that its head in the next round is that round's child.
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(CGeneratorTest, ChildrenOfEveryKindAndABadKindOrLink) {
  formats::GeneratorSpec inner;
  inner.childKind = 1;
  inner.loop = 1;
  Spawn(inner);  // generator 1 spawns effects
  formats::GeneratorSpec outer;
  outer.childKind = 2;
  outer.childNo = 1;
  Spawn(outer);  // generator 2 spawns generator 1
  env.Frames(2);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_GENERATOR), 2 + 1);
  // At least one effect from each of the two generators made from record 1.
  EXPECT_GE(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), 2);
  rigs::EffectEnv::EndAllWorks();

  AssertRecorder asserts;
  formats::GeneratorSpec badKind;
  badKind.childKind = 4;
  Spawn(badKind);
  formats::GeneratorSpec badLink;
  badLink.childLink = 3;
  badLink.childKind = 2;
  Spawn(badLink);
  env.Frame();
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), 0);
  // One report each, in the order the generators were made: the unknown kind, then the unknown
  // link.
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].line, 580);
  EXPECT_EQ(asserts.reports[1].line, 559);
}

TEST_F(CGeneratorTest, SpawnOffsetsAreWholeUnitsAroundTheSpawnPoint) {
  formats::GeneratorSpec spec;
  // A range of 4 gives whole steps from 0 to 3, less half the range, so -2 to 1; the upper end, 2,
  // is not reached.
  spec.offsetRange[0] = 4.0f;
  spec.interval = 1;
  spec.loop = 1;
  Spawn(spec);
  env.Frames(100);
  std::set<float> xs;
  for (CWork* work = gWorkMove.GetHead(EFFECT_LIST_EFFECT); work != nullptr; work = work->GetNext()) {
    xs.insert(static_cast<CEffect*>(work)->mMatrix.m[3][0]);
  }
  EXPECT_EQ(xs, (std::set<float>{-2.0f, -1.0f, 0.0f, 1.0f}));
}

// Children that follow the spawn point keep its last matrix once the generator is gone.
TEST_F(CGeneratorTest, ChildrenFollowingTheSpawnPointKeepItsLastMatrixWhenTheGeneratorGoes) {
  formats::GeneratorSpec spec;
  spec.childLink = 1;
  spec.path = 0;
  spec.pathSpeed = 1.0f;
  FMATRIX placed;
  Vu0UnitMatrix(&placed);
  placed.m[3][1] = 40.0f;
  CGenerator* generator = Spawn(spec, &placed);
  env.Frame();
  auto* effect = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
  ASSERT_NE(effect, nullptr);
  // The child points into the generator itself, so it has to let go and keep a matrix of its own
  // before the generator is gone, or GetWorldMatrix would follow a dangling pointer.
  ASSERT_EQ(effect->mpParentMatrix, &generator->mSpawnMatrix);
  FMATRIX before;
  effect->GetWorldMatrix(&before);
  generator->RequestKill();
  // A requested kill takes frames to complete; the bound keeps the test from hanging if it never
  // does.
  for (int i = 0; i < 5 && rigs::EffectEnv::Count(EFFECT_LIST_GENERATOR) > 0; ++i) env.Frame();
  ASSERT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_GENERATOR), 0) << "the generator is gone";
  ASSERT_EQ(effect->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_FALSE(effect->IsLinked());
  FMATRIX after;
  effect->GetWorldMatrix(&after);
  EXPECT_FLOAT_EQ(after.m[3][1], before.m[3][1]);
  EXPECT_FLOAT_EQ(after.m[3][1], 40.0f);
}

TEST_F(CGeneratorTest, LifeEndsTheGenerator) {
  formats::GeneratorSpec spec;
  spec.life = 3;
  CGenerator* generator = Spawn(spec);
  // As with effects, the third frame still runs and the fourth asks for the kill.
  env.Frames(3);
  EXPECT_EQ(generator->GetLifeState(), WORK_STATE_RUNNING);
  env.Frame();
  EXPECT_EQ(generator->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(generator->mEndState, EFFECT_KILLED);
}

}  // namespace
