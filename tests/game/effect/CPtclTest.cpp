// The six particle kinds: their primitives after some frames, life, start delay, children, the
// gravity frame and the records they refuse.
#include "game/effect/CPtcl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "game/core/GameMemory.h"
#include "high/motion/CCurve.h"
#include "high/work/CMtRandom.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTextureMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkMove.h"
#include "game/item/CItem.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/GameParticleWriter.h"

namespace {

using formats::GameParticle;

constexpr int16_t kId = 7;

// All primitives start at the origin and fly (10, 0, 0) a frame.
constexpr formats::GameParticleBoxes kStraight{{0, 0, 0}, {0, 0, 0}, {160, 0, 0}, {0, 0, 0}};

class CPtclTest : public ::testing::Test {
 protected:
  void SetUp() override { env = std::make_unique<rigs::EffectEnv>(); }
  void TearDown() override { env.reset(); }

  CRealParticle* Spawn(const GameParticle& particle, const FMATRIX* matrix = nullptr, float hiddenTime = 0.0f) {
    file = particle.Write();
    EXPECT_TRUE(gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), kId));
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    return static_cast<CRealParticle*>(
        CParticle::CreateEx(matrix != nullptr ? matrix : &identity, nullptr, kId, nullptr, 0, hiddenTime, 0));
  }

  // Vertex v of the data block the particle shows.
  static FVECTOR Vertex(const CParticle* p, const float* block, int v) {
    return FVECTOR{block[3 * v], block[3 * v + 1], block[3 * v + 2], 0.0f};
  }
  static const float* Shown(CRealParticle* p) { return p->mData[p->GetDataBlock() & 1]; }

  std::unique_ptr<rigs::EffectEnv> env;
  std::vector<uint8_t> file;
  std::vector<uint8_t> group;  // a value record
};

void ExpectNear(const FVECTOR& got, float x, float y, float z, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-3f) << what;
  EXPECT_NEAR(got.y, y, 1e-3f) << what;
  EXPECT_NEAR(got.z, z, 1e-3f) << what;
}

TEST_F(CPtclTest, EachKindLaysItsPrimitivesAndMovesThem) {
  // Frame 1 seeds, frames 2 to 4 move three times.
  constexpr int kFrames = 4;
  constexpr float kMoved = 30.0f;

  {
    CRealParticle* p = Spawn(GameParticle(formats::kLine00).Boxes(kStraight).Lengths(32));
    env->Frames(kFrames);
    EXPECT_EQ(p->mSpriteType, PTCL_SPRITE_LINES);
    EXPECT_EQ(p->mVertexCount, 24);
    // Head at 2 + 30, the tail a streak length behind it.
    for (int line = 0; line < 24; ++line) {
      ExpectNear(Vertex(p, Shown(p), 2 * line), kMoved, 0, 0, "Line00 tail");
      ExpectNear(Vertex(p, Shown(p), 2 * line + 1), kMoved + 2.0f, 0, 0, "Line00 head");
    }
    rigs::EffectEnv::EndAllWorks();
    gPtclMgr.Reset();
  }
  {
    CRealParticle* p = Spawn(GameParticle(formats::kLine01).Boxes(kStraight).Lengths(16, 32));
    env->Frames(kFrames);
    EXPECT_EQ(p->mVertexCount, 24);
    // The middle point starts one behind-length along the direction: 1 + 30.
    ExpectNear(Vertex(p, Shown(p), 0), kMoved, 0, 0, "Line01 back end");
    ExpectNear(Vertex(p, Shown(p), 1), kMoved + 1.0f, 0, 0, "Line01 middle");
    ExpectNear(Vertex(p, Shown(p), 2), kMoved + 1.0f, 0, 0, "Line01 middle again");
    ExpectNear(Vertex(p, Shown(p), 3), kMoved + 3.0f, 0, 0, "Line01 front end");
    rigs::EffectEnv::EndAllWorks();
    gPtclMgr.Reset();
  }
  {
    CRealParticle* p = Spawn(GameParticle(formats::kPoly00).Boxes(kStraight).Triangles(32, 16, 0));
    env->Frames(kFrames);
    EXPECT_EQ(p->mSpriteType, PTCL_SPRITE_TRIANGLES);
    EXPECT_EQ(p->mVertexCount, 16);
    // Corner 0 moves; corner 2 lies size1 behind it, corner 1 size2 from corner 2 across.
    ExpectNear(Vertex(p, Shown(p), 0), kMoved + 2.0f, 0, 0, "Poly00 corner 0");
    ExpectNear(Vertex(p, Shown(p), 1), kMoved + 1.0f, 0, 0, "Poly00 corner 1");
    ExpectNear(Vertex(p, Shown(p), 2), kMoved, 0, 0, "Poly00 corner 2");
    rigs::EffectEnv::EndAllWorks();
    gPtclMgr.Reset();
  }
  {
    CRealParticle* p = Spawn(GameParticle(formats::kPoly01).Ring(10.0f, 5.0f, 2.0f, 1.0f));
    env->Frames(kFrames);
    EXPECT_EQ(p->mVertexCount, 16);
    // The third move lays the ring grown twice: radii 14 and 7, segment 0 from angle 0 to pi/16.
    const float a = 3.14159265f / 16.0f;
    ExpectNear(Vertex(p, Shown(p), 0), 7.0f, 0, 0, "Poly01 inner at 0");
    ExpectNear(Vertex(p, Shown(p), 1), 14.0f, 0, 0, "Poly01 outer at 0");
    ExpectNear(Vertex(p, Shown(p), 2), 14.0f * std::cos(a), 0, 14.0f * std::sin(a), "Poly01 outer at pi/16");
    // The last triangle closes the quarter ring at pi/2.
    ExpectNear(Vertex(p, Shown(p), 47), 0, 0, 7.0f, "Poly01 inner at pi/2");
    rigs::EffectEnv::EndAllWorks();
    gPtclMgr.Reset();
  }
  {
    std::vector<uint8_t> picture = rigs::SolidPicture(16, 16, 0x80FFFFFFu);
    ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 3, 0, 0));
    CRealParticle* p = Spawn(GameParticle(formats::kSprt00).Facing(1).Boxes(kStraight).Sprites(3, -1, 16, 32));
    env->Frames(kFrames);
    EXPECT_EQ(p->mSpriteType, PTCL_SPRITE_STRIP);
    EXPECT_EQ(p->mVertexCount, 12);
    EXPECT_EQ(p->mBillboard, 1);
    EXPECT_EQ(p->GetTextureId(), 3);
    ExpectNear(Vertex(p, Shown(p), 0), kMoved - 1.0f, 2.0f, 0, "Sprt00 corner (-w, h)");
    ExpectNear(Vertex(p, Shown(p), 3), kMoved + 1.0f, -2.0f, 0, "Sprt00 corner (w, -h)");
    rigs::EffectEnv::EndAllWorks();
    gPtclMgr.Reset();
  }
  {
    const std::vector<uint8_t> curve = formats::WriteCurve({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    ASSERT_NE(gCurveMgr.Entry(curve.data(), static_cast<uint32_t>(curve.size()), 4), nullptr);
    CRealParticle* p = Spawn(GameParticle(formats::kLine02).Curve(48.0f, 0.2f, 4));
    env->Frames(kFrames);
    EXPECT_EQ(p->mVertexCount, 24);
    // Three moves of 0.2 along the curve: the trail runs back from 0.6 over 48 of its 100 units.
    const CCurve* c = gCurveMgr.Find(4);
    FVECTOR head;
    FVECTOR tail;
    c->GetPos(&head, 0.6f);
    c->GetPos(&tail, 0.6f - 0.48f);
    ExpectNear(Vertex(p, Shown(p), 0), head.x, head.y, head.z, "Line02 head");
    ExpectNear(Vertex(p, Shown(p), 47), tail.x, tail.y, tail.z, "Line02 tail");
  }
}

TEST_F(CPtclTest, LifeRunsOutUnlessEndless) {
  CRealParticle* brief = Spawn(GameParticle(formats::kLine00, 3.0f).Boxes(kStraight));
  env->Frames(4);
  EXPECT_EQ(brief->GetLifeState(), WORK_STATE_RUNNING);
  env->Frame();
  EXPECT_EQ(brief->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  rigs::EffectEnv::EndAllWorks();
  gPtclMgr.Reset();

  CRealParticle* endless = Spawn(GameParticle(formats::kLine00, -10001.0f).Boxes(kStraight));
  env->Frames(200);
  EXPECT_EQ(endless->GetLifeState(), WORK_STATE_RUNNING);
}

// An emitter that follows a matrix in memory that goes lets go of it; one whose life never runs
// out would stay where the matrix was last for good, so it ends, as a looping effect does.
TEST_F(CPtclTest, AnEndlessEmitterWhoseFollowedMatrixGoesEnds) {
  struct Case {
    float life;
    bool ends;
  };
  for (const Case& c : {Case{-10001.0f, true}, Case{50.0f, false}}) {
    SCOPED_TRACE(c.life);
    file = GameParticle(formats::kLine00, c.life).Boxes(kStraight).Write();
    ASSERT_TRUE(gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), kId));
    CHeapFrame frame;
    FMATRIX* owner = new (MemAlloc(&frame, sizeof(FMATRIX), 1)) FMATRIX;
    Vu0UnitMatrix(owner);
    owner->m[3][0] = 40.0f;
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    CParticle* p = CParticle::CreateEx(&identity, nullptr, kId, owner, EFFECT_LINK_WHOLE, 0.0f, 0);
    ASSERT_NE(p, nullptr);
    env->Frames(2);
    frame.Release();
    EXPECT_FALSE(p->IsLinked());
    EXPECT_EQ(p->IsGone(), c.ends);
    rigs::EffectEnv::EndAllWorks();
    gPtclMgr.Reset();
  }
}

TEST_F(CPtclTest, AStartDelayMovesTheParticleButHidesIt) {
  CRealParticle* p = Spawn(GameParticle(formats::kLine00).Boxes(kStraight).Lengths(32), nullptr, 3.0f);
  env->Frame();
  std::vector<bool> drawn;
  for (int i = 0; i < 5; ++i) {
    env->Frame();
    drawn.push_back(p->IsDrawRequested());
  }
  EXPECT_EQ(drawn, (std::vector<bool>{false, false, false, true, true}));
  ExpectNear(Vertex(p, Shown(p), 1), 52.0f, 0, 0, "moved while hidden");
}

TEST_F(CPtclTest, ChildrenDrawTheEmittersPrimitivesAndEndWithIt) {
  CRealParticle* p = Spawn(GameParticle(formats::kLine00).Boxes(kStraight).Child(0, 50, 0).Child(0, -50, 0));
  ASSERT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_FAKE_PARTICLE), 2);
  env->Frames(3);
  auto* child = static_cast<CFPtclBase*>(gWorkMove.GetHead(EFFECT_LIST_FAKE_PARTICLE));
  EXPECT_EQ(child->mpOwner.GetLinked(), p);
  EXPECT_EQ(child->GetDataBlock(), p->GetDataBlock());
  EXPECT_EQ(child->mVertexCount, 24);
  EXPECT_EQ(child->mPosition[1], 50.0f);
  EXPECT_TRUE(child->IsDrawRequested());
  p->RequestKill();
  env->Frame();
  EXPECT_EQ(child->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

// While the children's list is paused their emitter can be killed and destroyed unseen: their
// next frame ends them as the emitter's end would have, without reading its freed memory.
TEST_F(CPtclTest, ChildrenOfAnEmitterDestroyedWhileTheyWerePausedEndWithIt) {
  CRealParticle* p = Spawn(GameParticle(formats::kLine00).Boxes(kStraight).Child(0, 50, 0));
  ASSERT_NE(p, nullptr);
  env->Frame();
  CWork* child = gWorkMove.GetHead(EFFECT_LIST_FAKE_PARTICLE);
  ASSERT_NE(child, nullptr);
  gWorkMove.SetPause(EFFECT_LIST_FAKE_PARTICLE, false);
  p->RequestKill();
  env->Frames(2);
  ASSERT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_PARTICLE), 0);
  gWorkMove.ClearPause(EFFECT_LIST_FAKE_PARTICLE);
  env->Frame();
  EXPECT_EQ(child->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_FALSE(child->IsDrawRequested());
}

// A red orb colours its value group (0x50, 0, 0); the group hands the colour to the particle it
// spawns, and the emitter's children draw its primitives again in the emitter's colour mode and
// colour.
TEST_F(CPtclTest, ChildrenDrawInTheColourOverrideTheEmitterWasGiven) {
  constexpr int kRedOrbGroup = 45;  // the value group of the smallest orbs
  file = GameParticle(formats::kLine00).Boxes(kStraight).Child(0, 50, 0, 0, 0, 0, 0x44556677u).Write();
  ASSERT_TRUE(gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), kId));
  formats::ValueEntry entry;
  entry.kind = EFFECT_KIND_PARTICLE;
  entry.no = static_cast<uint16_t>(kId);
  group = formats::WriteValue({entry});
  ASSERT_TRUE(gValueMgr.Register(group.data(), static_cast<uint32_t>(group.size()), kRedOrbGroup));
  SItemEntry red;
  red.kind = 0;
  ASSERT_NE(CItemOrb::Create(nullptr, red, false, 0.0f), nullptr);

  rigs::EffectView view;
  env->Frames(4, &view.view);
  auto* emitter = static_cast<CRealParticle*>(gWorkMove.GetHead(EFFECT_LIST_PARTICLE));
  auto* child = static_cast<CFPtclBase*>(gWorkMove.GetHead(EFFECT_LIST_FAKE_PARTICLE));
  ASSERT_NE(emitter, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(emitter->mOverrideMode, 2);
  // The colours of the drawn packets: the orb's RGB with each sequence's alpha.
  const auto colour = [](const CParticle* p, int i) {
    return ReadU32LE(p->mPacket[p->GetDataBlock() & 1] + 15 * 16 + 4 * i);
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(colour(emitter, i), 0x80000050u) << i;
    EXPECT_EQ(colour(child, i), 0x44000050u) << i;
  }
}

TEST_F(CPtclTest, StartExtentsBelowOneCountAsOneInTheDirection) {
  // A start box of -16 (one unit, mirrored) and an end box of 48: the direction is
  // s x 48 / 1 - s, not s x 48 / -16 - s.
  const formats::GameParticleBoxes boxes{{-16, -16, -16}, {48, 48, 48}, {0, 0, 0}, {0, 0, 0}};
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  CMtRandom replay;
  replay.SetSeed(CMtRandom::DEFAULT_SEED);
  CRealParticle* p = Spawn(GameParticle(formats::kLine00).Boxes(boxes).Lengths(0));
  env->Frame();
  const auto* line = static_cast<CPtclLine00*>(p);
  for (int axis = 0; axis < 3; ++axis) {
    const float s = (replay.GetFloat() - 0.5f) * -1.0f;
    EXPECT_NEAR(line->mVelocity[0][axis], s * 48.0f - s, 1e-4f) << axis;
  }
}

TEST_F(CPtclTest, GravityTurnsWithTheEmitterOnlyInTheWorldFrame) {
  // The emitter upside down: gravity -1 in the world is +1 in the emitter's frame.
  FMATRIX upsideDown;
  Vu0UnitMatrix(&upsideDown);
  Vu0RotMatrixZ(&upsideDown, &upsideDown, VU0_PI);
  const formats::GameParticleBoxes still{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  auto* world = static_cast<CPtclLine00*>(Spawn(GameParticle(formats::kLine00).Boxes(still).Gravity(-1.0f, 1), &upsideDown));
  env->Frames(2);
  EXPECT_NEAR(world->mVelocity[0][1], 1.0f, 1e-4f);
  rigs::EffectEnv::EndAllWorks();
  gPtclMgr.Reset();
  auto* own = static_cast<CPtclLine00*>(Spawn(GameParticle(formats::kLine00).Boxes(still).Gravity(-1.0f, 0), &upsideDown));
  env->Frames(2);
  EXPECT_NEAR(own->mVelocity[0][1], -1.0f, 1e-4f);
}

TEST_F(CPtclTest, RecordsTheKindsCannotUseAreRefused) {
  AssertRecorder asserts;
  // A curve trail without its curve ends at once.
  CRealParticle* trail = Spawn(GameParticle(formats::kLine02).Curve(10.0f, 0.1f, 99));
  env->Frame();
  EXPECT_EQ(trail->mEndState, EFFECT_KILLED_ENDING);
  EXPECT_EQ(trail->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_TRUE(asserts.From("game/CPtclLine"));
  rigs::EffectEnv::EndAllWorks();
  gPtclMgr.Reset();

  // A record shorter than the sprite kind reads makes nothing.
  GameParticle shortSprite(formats::kSprt00);
  shortSprite.file.record.resize(200);
  EXPECT_EQ(Spawn(shortSprite), nullptr);
  gPtclMgr.Reset();

  // A missing base matrix is reported by all kinds but the streak, and taken as the identity.
  asserts.Clear();
  file = GameParticle(formats::kPoly00).Boxes(kStraight).Write();
  ASSERT_TRUE(gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), kId));
  CParticle* p = CPtclPoly00::Create(nullptr, nullptr, gPtclMgr.Find(kId), nullptr, 0, 0.0f, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(asserts.Saw("pBaseMtx"));
  EXPECT_EQ(p->mMatrix.m[0][0], 1.0f);
  EXPECT_EQ(p->mMatrix.m[3][0], 0.0f);
}

}  // namespace
