#include "high/effect/CEffectBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGenerator.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CValue.h"
#include "game/core/GameMemory.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkPull.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/VectorChecks.h"

namespace {

using test::Identity;

// A matrix scaled by s, turned by 90 degrees about Y and placed at (x, y, z).
FMATRIX Placed(float s, float x, float y, float z) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixY(&m, &m, VU0_PI / 2.0f);
  const FVECTOR scale{s, s, s, 1.0f};
  Vu0ScaleMatrix(&m, &m, &scale);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

float RowLength(const FMATRIX& m, int row) {
  return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

class CEffectBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record.Loop(true);
    ASSERT_TRUE(gEffectMgr.Register(record.bytes.data(), static_cast<uint32_t>(record.bytes.size()), 1));
  }

  CEffect* Spawn(const FMATRIX* matrix = nullptr, CEffectBase* parent = nullptr,
                 const FMATRIX* parentMatrix = nullptr, int linkMode = EFFECT_LINK_WHOLE) {
    const FMATRIX identity = Identity();
    return CEffect::CreateEx(matrix != nullptr ? matrix : &identity, parent, 1, parentMatrix, linkMode, 0.0f, 0);
  }

  rigs::EffectEnv env;
  formats::EffectRecord record;
};

TEST_F(CEffectBaseTest, AnUnknownKindMakesNothingAndLeavesTheListsAlone) {
  AssertRecorder asserts;
  for (int kind : {4, 0x104, -1}) {
    EXPECT_EQ(CEffectBase::Create(kind, 1, nullptr, 0), nullptr) << kind;
    EXPECT_EQ(CEffectBase::CreateLink(kind, 1, nullptr, EFFECT_LINK_WHOLE, 0), nullptr) << kind;
  }
  for (int list = 0; list < WORK_LIST_NUM; ++list) EXPECT_EQ(rigs::EffectEnv::Count(list), 0) << list;
  ASSERT_EQ(asserts.Count(), 6u);
  EXPECT_EQ(asserts.reports[0].line, 499);
  EXPECT_EQ(asserts.reports[1].line, 620);
  // Only the low byte counts: 0x101 is an effect.
  EXPECT_NE(CEffectBase::Create(0x101, 1, nullptr, 0), nullptr);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), 1);
}

TEST_F(CEffectBaseTest, CreatorsCopyTheMatrixOrTakeTheIdentityAndAddTheirRateBits) {
  const FMATRIX placed = Placed(1.0f, 5.0f, 6.0f, 7.0f);
  CEffectBase* plain = CEffectBase::Create(EFFECT_KIND_EFFECT, 1, nullptr, 0x100);
  CEffectBase* std = CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 1, &placed);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(std, nullptr);
  const FMATRIX identity = Identity();
  EXPECT_EQ(std::memcmp(&plain->mMatrix, &identity, sizeof(FMATRIX)), 0);
  EXPECT_EQ(std::memcmp(&std->mMatrix, &placed, sizeof(FMATRIX)), 0);
  EXPECT_EQ(plain->mRateMask, WORK_RATE_MASK_DEFAULT | 0x100);
  EXPECT_EQ(std->mRateMask, WORK_RATE_MASK_DEFAULT | EFFECT_RATE_STD);
  EXPECT_EQ(std->mKind, EFFECT_KIND_EFFECT);
  EXPECT_EQ(std->mDataNo, 1);
  EXPECT_FALSE(std->IsLinked());
}

TEST_F(CEffectBaseTest, ALinkedCreationTakesThePartOfTheMatrixItsModeNamesAndFollowsNothing) {
  const FMATRIX placed = Placed(2.0f, 5.0f, 6.0f, 7.0f);
  CEffectBase* positioned = CEffectBase::CreateLinkStd(EFFECT_KIND_EFFECT, 1, &placed, EFFECT_LINK_POSITION);
  ASSERT_NE(positioned, nullptr);
  EXPECT_FALSE(positioned->IsLinked());
  EXPECT_EQ(positioned->mRateMask & EFFECT_RATE_STD, EFFECT_RATE_STD);
  for (int row = 0; row < 3; ++row) EXPECT_FLOAT_EQ(RowLength(positioned->mMatrix, row), 1.0f);
  EXPECT_FLOAT_EQ(positioned->mMatrix.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(positioned->mMatrix.m[3][2], 7.0f);
  AssertRecorder asserts;
  CEffectBase* badMode = CEffectBase::CreateLink(EFFECT_KIND_EFFECT, 1, &placed, 9, 0);
  ASSERT_NE(badMode, nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 602);
  const FMATRIX identity = Identity();
  EXPECT_EQ(std::memcmp(&badMode->mMatrix, &identity, sizeof(FMATRIX)), 0);
}

TEST_F(CEffectBaseTest, LinkModesTakeThePartsOfTheParentMatrix) {
  const FMATRIX parent = Placed(2.0f, 10.0f, 20.0f, 30.0f);
  struct Case {
    int mode;
    float rowLength;
    float x;  // translation
  };
  const Case cases[] = {{EFFECT_LINK_WHOLE, 2.0f, 10.0f},
                        {EFFECT_LINK_POSITION, 1.0f, 10.0f},
                        {EFFECT_LINK_ROTATION, 2.0f, 0.0f},
                        {EFFECT_LINK_UNSCALED, 1.0f, 10.0f}};
  for (const Case& c : cases) {
    FMATRIX out;
    ASSERT_TRUE(CEffectBase::LinkMatrix(&out, &parent, c.mode));
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(RowLength(out, row), c.rowLength, 1e-5f) << c.mode;
    EXPECT_FLOAT_EQ(out.m[3][0], c.x) << c.mode;
    EXPECT_FLOAT_EQ(out.m[3][3], 1.0f) << c.mode;
  }
  FMATRIX out;
  EXPECT_FALSE(CEffectBase::LinkMatrix(&out, &parent, 4));
  const FMATRIX identity = Identity();
  EXPECT_EQ(std::memcmp(&out, &identity, sizeof(FMATRIX)), 0);
}

TEST_F(CEffectBaseTest, AChildOfAParentScaledByTwoInModeThreeHasUnitAxesAndFollowsThePosition) {
  FMATRIX parent = Placed(2.0f, 10.0f, 20.0f, 30.0f);
  const FMATRIX offset = Placed(1.0f, 1.0f, 0.0f, 0.0f);
  CEffect* child = Spawn(&offset, nullptr, &parent, EFFECT_LINK_UNSCALED);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->IsLinked());
  FMATRIX world;
  child->GetWorldMatrix(&world);
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(RowLength(world, row), 1.0f, 1e-5f);
  parent.m[3][1] = 50.0f;
  child->GetWorldMatrix(&world);
  EXPECT_NEAR(world.m[3][1], 50.0f, 1e-4f) << "the parent's move is followed";
}

TEST_F(CEffectBaseTest, AStartParentIsAppliedOnceAtTheNextUpdateWithItsOwnMode) {
  const FMATRIX start = Placed(3.0f, 100.0f, 0.0f, 0.0f);
  const FMATRIX followed = Placed(5.0f, 0.0f, 0.0f, 0.0f);
  const FMATRIX own = Placed(1.0f, 0.0f, 2.0f, 0.0f);
  CEffect* effect = Spawn(&own, nullptr, &followed, EFFECT_LINK_WHOLE);
  ASSERT_NE(effect, nullptr);
  effect->mpStartParentMatrix = &start;
  effect->mStartLinkMode = EFFECT_LINK_UNSCALED;
  EXPECT_TRUE(effect->IsStartLinked());
  env.Frame();
  EXPECT_FALSE(effect->IsStartLinked());
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(RowLength(effect->mMatrix, row), 1.0f, 1e-5f);
  EXPECT_NEAR(effect->mMatrix.m[3][0], 100.0f, 1e-4f);
  EXPECT_NEAR(effect->mMatrix.m[3][1], 2.0f, 1e-4f);
  const FMATRIX once = effect->mMatrix;
  env.Frame();
  EXPECT_EQ(std::memcmp(&effect->mMatrix, &once, sizeof(FMATRIX)), 0);
}

TEST_F(CEffectBaseTest, TheParentsEndStateDecidesTheChildsEndAndItsLink) {
  struct Case {
    int32_t state;
    bool ended;
    bool linkKept;
  };
  // No effect of this game ends in state 1 (only kills end an effect, in 2 or 3); the row stays
  // because the watchers' answer to it is the effect system's contract with its derived objects.
  const Case cases[] = {{EFFECT_RUNNING, false, true},
                        {EFFECT_FINISHED, true, true},
                        {EFFECT_KILLED, false, false},
                        {EFFECT_KILLED_ENDING, true, false}};
  for (const Case& c : cases) {
    CEffect* parent = Spawn();
    CEffect* child = Spawn(nullptr, parent);
    ASSERT_NE(child, nullptr);
    parent->mEndState = c.state;
    EXPECT_EQ(child->IsParentEnd(), c.ended) << c.state;
    EXPECT_EQ(child->mpParentWork.GetLinked() == parent, c.linkKept) << c.state;
    // Every later check sees the same while the link is kept; without it the parent is gone.
    EXPECT_EQ(child->IsParentEnd(), c.linkKept && c.ended) << c.state;
  }
  AssertRecorder asserts;
  CEffect* parent = Spawn();
  CEffect* child = Spawn(nullptr, parent);
  // Not reachable in the game (no writer stores a state above 3): the check guards a corrupted state.
  parent->mEndState = 7;
  EXPECT_FALSE(child->IsParentEnd());
  EXPECT_FALSE(parent->IsEnd());
  EXPECT_EQ(asserts.Count(), 2u);
}

TEST_F(CEffectBaseTest, AChildWhoseParentEndedIsKilledAndAKillRequestSetsTheEndState) {
  CEffect* parent = Spawn();
  CEffect* child = Spawn(nullptr, parent);
  CEffect* ending = Spawn();
  ending->mEndFlag = 1;
  CEffect* orphan = Spawn(nullptr, ending);
  env.Frame();
  parent->RequestKill();
  ending->RequestKill();
  EXPECT_EQ(parent->mEndState, EFFECT_KILLED);
  EXPECT_EQ(ending->mEndState, EFFECT_KILLED_ENDING);
  EXPECT_TRUE(parent->IsEnd());
  env.Frame();
  // State 2 drops the link without ending the child.
  EXPECT_EQ(child->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_TRUE(child->mpParentWork.IsEmpty());
  // State 3 ends it.
  EXPECT_EQ(orphan->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

// An effect that follows a matrix lets go of it where the memory behind the matrix is released,
// whoever releases it: a work that ends, the bone sub-heaps of a pooled work, any heap frame. It
// goes on from the matrix's last place, and a loop, which would never end there, ends.
TEST_F(CEffectBaseTest, FollowersLetGoWhereTheMemoryTheyFollowIsReleased) {
  class Owner : public CWork {
   public:
    void Move() override {}
    void OnExit() override { mBoneFrames.Release(); }
    void Draw() override {}
    void OnKillRequest() override {}
    FMATRIX mMatrix = Placed(1.0f, 40.0f, 0.0f, 0.0f);
    CWorkPullBones<2> mBoneFrames;
    CBone* mBones[2] = {};
  };
  // Something that holds a matrix at (40, 0, 0): the matrix and how it goes.
  struct Held {
    const FMATRIX* matrix;
    std::function<void()> release;
  };
  const auto pooled = [] {
    CWorkPull pull;
    Owner* owner = pull.Start<Owner>(30);
    pull.UseBoneFrames(&owner->mBoneFrames);
    pull.AllocBones(owner->mBones, 2);
    EXPECT_TRUE(pull.End());
    return owner;
  };
  CHeapFrame frame;
  struct Case {
    const char* name;
    std::function<Held()> make;
  };
  const Case cases[] = {
      {"a work that ends",
       [&] {
         Owner* owner = pooled();
         return Held{&owner->mMatrix, [owner] {
                       owner->RequestKill();
                       gWorkMove.Move();
                       gWorkMove.Move();
                     }};
       }},
      {"the bone sub-heaps of a pooled work",
       [&] {
         Owner* owner = pooled();
         owner->mBones[1]->mLocal = Placed(1.0f, 40.0f, 0.0f, 0.0f);
         return Held{&owner->mBones[1]->mLocal, [owner] {
                       owner->mBoneFrames.Release();
                       owner->RequestKill();
                     }};
       }},
      {"a heap frame",
       [&] {
         auto* world = new (MemAlloc(&frame, sizeof(FMATRIX), 1)) FMATRIX(Placed(1.0f, 40.0f, 0.0f, 0.0f));
         return Held{world, [&] { frame.Release(); }};
       }},
  };
  formats::EffectRecord finite;
  ASSERT_TRUE(gEffectMgr.Register(finite.bytes.data(), static_cast<uint32_t>(finite.bytes.size()), 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held held = c.make();
    const FMATRIX offset = Placed(1.0f, 0.0f, 5.0f, 0.0f);
    CEffect* loop = CEffect::CreateEx(&offset, nullptr, 1, held.matrix, EFFECT_LINK_WHOLE, 0.0f, 0);
    CEffect* once = CEffect::CreateEx(&offset, nullptr, 2, held.matrix, EFFECT_LINK_WHOLE, 0.0f, 0);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(once, nullptr);
    env.Frame();
    held.release();
    EXPECT_FALSE(loop->IsLinked());
    EXPECT_FALSE(once->IsLinked());
    EXPECT_TRUE(loop->IsGone()) << "a loop ends";
    EXPECT_EQ(once->GetLifeState(), WORK_STATE_RUNNING) << "the rest plays out";
    env.Frames(2);
    FMATRIX world;
    once->GetWorldMatrix(&world);
    EXPECT_FLOAT_EQ(world.m[3][0], 40.0f);
    EXPECT_FLOAT_EQ(world.m[3][1], 5.0f);
    rigs::EffectEnv::EndAllWorks();
  }
}

// While the child's list is paused its parent can be killed and destroyed unseen. Only a kill
// destroys a parent, so the child's next frame takes it as the state that kill left: with the end
// flag the child ends too, without it the child lets go of the parent and runs on.
TEST_F(CEffectBaseTest, AParentDestroyedWhileTheChildWasPausedCountsAsItsKill) {
  formats::GeneratorSpec spec;  // effect 1 on the first frame, then nothing for long
  spec.childNo = 1;
  spec.interval = 1000;
  spec.loop = 1;
  std::vector<uint8_t> generator = formats::WriteGenerator(spec);
  ASSERT_TRUE(gGeneratorMgr.Register(generator.data(), static_cast<uint32_t>(generator.size()), 1));
  struct Case {
    uint8_t endFlag;
    int32_t childState;
  };
  const FMATRIX identity = Identity();
  for (const Case& c : {Case{0, WORK_STATE_RUNNING}, Case{1, WORK_STATE_KILL_REQUESTED}}) {
    // The parent takes its end flag as every effect does, from the create that places it.
    CEffectBase* parent = CEffectBase::CreateChild(EFFECT_KIND_GENERATOR, &identity, nullptr, 1, nullptr, 0, 0.0f, c.endFlag);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->mEndFlag, c.endFlag);
    env.Frame();
    CWork* head = gWorkMove.GetHead(EFFECT_LIST_EFFECT);
    ASSERT_NE(head, nullptr);
    auto* child = static_cast<CEffect*>(head);
    ASSERT_EQ(child->mpParentWork.GetLinked(), parent);
    gWorkMove.SetPause(EFFECT_LIST_EFFECT, false);
    parent->RequestKill();
    env.Frames(2);
    ASSERT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_GENERATOR), 0);
    gWorkMove.ClearPause(EFFECT_LIST_EFFECT);
    env.Frame();
    EXPECT_EQ(child->GetLifeState(), c.childState) << int{c.endFlag};
    EXPECT_TRUE(child->mpParentWork.IsEmpty()) << int{c.endFlag};
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(CEffectBaseTest, TheHeapKeepsTheBlockCountOfTheAreaAndIsLargerOnlyWhenStartedInACutscene) {
  // 228-byte blocks at 128-byte alignment: 256 bytes and a map byte each.
  struct Case {
    bool cutscene;
    int blocks;
  };
  for (const Case& c : {Case{false, (0x50000 - 128) / 257}, Case{true, (0x90000 - 128) / 257}}) {
    ASSERT_TRUE(CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, c.cutscene));
    EXPECT_EQ(CEffectBase::GetHeap().blockCount, c.blocks) << c.cutscene;
    EXPECT_EQ(CEffectBase::GetHeap().blockSize, 384);
  }
  // The heap keeps its size when the scene changes afterwards.
  ASSERT_TRUE(CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false));
  EXPECT_EQ(CEffectBase::GetHeap().blockCount, 1274);
}

TEST_F(CEffectBaseTest, EveryKindTakesNoMoreBlocksThanItsThirtyTwoBitLayout) {
  EXPECT_EQ(CEffectBase::BlocksOf<CValue>(), 1);
  EXPECT_LE(CEffectBase::BlocksOf<CGenerator>(), 2);
  EXPECT_LE(CEffectBase::BlocksOf<CEffect>(), 3);
}

TEST_F(CEffectBaseTest, AFullHeapGivesNullAndLeavesTheListsAlone) {
  const FMATRIX identity = Identity();
  int made = 0;
  while (CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 1, &identity) != nullptr) ++made;
  EXPECT_EQ(made, CEffectBase::GetHeap().blockCount / CEffectBase::BlocksOf<CEffect>());
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), made);
  // Dead works give their blocks back.
  rigs::EffectEnv::EndAllWorks();
  EXPECT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 1, &identity), nullptr);
}

TEST_F(CEffectBaseTest, WithoutAHeapNothingIsMade) {
  CEffectBase::TermHeap();
  AssertRecorder asserts;
  EXPECT_EQ(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 1, nullptr), nullptr);
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
