/*
 * Checks particle emitters at three depths: helpers called with plain numbers, emitters made by
 * the factory and stepped by the rig, and the packets they leave in memory. Packets hang in an
 * ordering table of 64 tags that runs from tag 63 down to 0; OtChain follows its links and gives
 * the addresses the tests compare. An emitter needs one frame to set up and a second to be drawn,
 * and both its packet and the table exist twice, so they are read through the current buffer's
 * index.
 */
#include "high/effect/CParticle.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/work/CMtRandom.h"
#include "high/effect/CTexAnime.h"
#include "high/effect/CTextureMgr.h"
#include "high/work/CWorkMove.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/TestParticles.h"

namespace {

// InstallTestParticles puts the test class behind this kind, and a spec must carry the same number
// for the factory to make it.
constexpr int kTestKind = 3;

// The quadword tags of the current half's particle OT.
uint8_t* Tag(int index) { return GraphArenaParticleOt(gGraphEnv.bufferIndex & 1) + 16 * index; }

// The addresses the OT chain runs through from tag 63, in order, up to its end tag.
std::vector<uint32_t> OtChain() {
  // The end tag is included, so an empty table gives all 64 tags.
  std::vector<uint32_t> chain;
  uint32_t address = GraphAddress(Tag(63));
  // The bound ends the walk if the tags ever form a ring.
  for (int steps = 0; steps < 1000; ++steps) {
    const uint8_t* tag = GraphPointer(address, 16);
    if (tag == nullptr) break;
    chain.push_back(address);
    const uint32_t id = ReadU32LE(tag) >> 28 & 7;
    if (id == GRAPH_DMA_END) break;
    // A draw packet: its first tag leads to its reference tag, which is followed by the next one.
    address = id == GRAPH_DMA_REF ? address + 16 : ReadU32LE(tag + 4);
  }
  return chain;
}

class CParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::InstallTestParticles(kTestKind); }

  int16_t Register(const rigs::TestParticleSpec& spec) {
    std::vector<uint8_t>& file = files.emplace_back(rigs::WriteTestParticle(spec));
    const auto id = static_cast<int16_t>(files.size());
    EXPECT_TRUE(gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), id));
    return id;
  }
  static rigs::TestParticleSpec Spec() {
    rigs::TestParticleSpec spec;
    spec.kind = kTestKind;
    return spec;
  }
  // The cast holds only for files of kTestKind, whose class is the test's own; a null from the
  // factory stays null.
  static rigs::TestRealParticle* Spawn(int16_t id, const FMATRIX* matrix = nullptr) {
    return static_cast<rigs::TestRealParticle*>(CEffectBase::CreateStd(EFFECT_KIND_PARTICLE, id, matrix));
  }

  std::deque<std::vector<uint8_t>> files;
  rigs::EffectEnv env;
  rigs::EffectView view;
};

TEST_F(CParticleTest, AnAngleStepsAcrossPiIntoTheOtherEnd) {
  rigs::TestRealParticle particle;
  const int16_t none[3] = {0, 0, 0};
  const int16_t angular[3] = {208, 0, 0};
  // Velocity counts in sixteenths, so 32 is 2 and -8 is -0.5; scale counts 4096 as 1.
  const int16_t velocity[3] = {32, -8, 0};
  const int16_t scale[3] = {4096, 0, 0};
  // 65536 units are a full turn, so 208 units times this speed come to 0.02 radians. From pi -
  // 0.01 that passes pi by 0.01 and comes out at -pi + 0.01.
  particle.mSpeed = 0.02f / (208.0f * VU0_TWO_PI / 65536.0f);  // 0.02 radians this step
  particle.mRotation[0] = VU0_PI - 0.01f;
  particle.mRotation[1] = -VU0_PI;
  particle.MoveStep(velocity, angular, none);
  EXPECT_NEAR(particle.mRotation[0], -VU0_PI + 0.01f, 1e-5f);
  EXPECT_EQ(particle.mRotation[1], -VU0_PI) << "-pi itself stays";
  EXPECT_NEAR(particle.mPosition[0], 2.0f * particle.mSpeed, 1e-4f);
  EXPECT_NEAR(particle.mPosition[1], -0.5f * particle.mSpeed, 1e-4f);
  particle.mSpeed = 1.0f;
  particle.MoveStep(none, none, scale);
  EXPECT_FLOAT_EQ(particle.mScale[0], 2.0f);
}

TEST_F(CParticleTest, FrictionMovesTowardZeroAndNeverPastIt) {
  struct Case {
    float value, friction, expected;
  };
  // 0.3 less 0.5 would cross zero and becomes 0, while a negative value moves up, -1 to -0.5.
  const Case cases[] = {{0.3f, 0.5f, 0.0f}, {-1.0f, 0.5f, -0.5f}, {0.0f, 0.5f, 0.0f}, {2.0f, 0.5f, 1.5f}};
  for (const Case& c : cases) {
    float values[3] = {c.value, 0.0f, 0.0f};
    const float friction[3] = {c.friction, 0.0f, 0.0f};
    CParticle::ApplyFriction(values, friction);
    EXPECT_FLOAT_EQ(values[0], c.expected) << c.value;
  }
}

TEST_F(CParticleTest, TheDepthLevelOfAScreenDepth) {
  struct Case {
    int32_t z;
    int level;
  };
  // One level covers 16384 depths, held between 2 and 60: 0x10000 / 16384 = 4, 0x7FFF would be
  // level 1 and is raised to 2, and 999424 = 61 x 16384 is the first depth brought back to 60.
  const Case cases[] = {{-5, 2}, {0x7FFF, 2}, {0x8000, 2}, {0x10000, 4}, {999423, 60}, {999424, 60}, {5000000, 60}};
  for (const Case& c : cases) EXPECT_EQ(CParticle::DepthLevel(c.z), c.level) << c.z;
}

TEST_F(CParticleTest, APointInsideTheInnerBoxIsPushedOntoTheShell) {
  const float inner[3] = {1.0f, 1.0f, 1.0f};
  // Half the outer size is set against the inner bound: 5 against 1 on x, but 1 against 1 on y and
  // z.
  const float outer[3] = {10.0f, 2.0f, 2.0f};  // room only along x
  const float random[3] = {0.25f, 0.0f, 0.0f};
  std::set<float> xs;
  // The side is drawn at random, so it takes many rounds to see both.
  for (int i = 0; i < 50; ++i) {
    float point[3] = {0.5f, -0.5f, 0.2f};
    CParticle::PushOutInnerBox(point, inner, outer, random);
    // 5 x 0.75 + 0.25 x 1 on the +x face, or its negative.
    xs.insert(point[0]);
    EXPECT_EQ(point[1], -0.5f);
    EXPECT_EQ(point[2], 0.2f);
  }
  EXPECT_EQ(xs, (std::set<float>{-4.0f, 4.0f}));
  float outside[3] = {3.0f, 0.0f, 0.0f};
  CParticle::PushOutInnerBox(outside, inner, outer, random);
  EXPECT_EQ(outside[0], 3.0f);
  // No room on any axis: the point stays.
  float boxed[3] = {0.0f, 0.0f, 0.0f};
  CParticle::PushOutInnerBox(boxed, inner, inner, random);
  EXPECT_EQ(boxed[0], 0.0f);
}

TEST_F(CParticleTest, TheFactoryMakesTheKindOfTheParameterAndItsChildren) {
  rigs::TestParticleSpec spec = Spec();
  // Each child position makes one fake particle, kept in a list of its own and given the emitter's
  // length.
  spec.children = {{10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}};
  spec.length = 30.0f;
  const int16_t id = Register(spec);
  rigs::TestRealParticle* particle = Spawn(id);
  ASSERT_NE(particle, nullptr);
  EXPECT_EQ(particle->GetListIndex(), EFFECT_LIST_PARTICLE);
  EXPECT_EQ(particle->mKind, EFFECT_KIND_PARTICLE);
  EXPECT_EQ(particle->mDataNo, id);
  EXPECT_EQ(particle->mFlags, spec.flags);
  EXPECT_EQ(particle->GetLength(), 30.0f);
  EXPECT_EQ(particle->mRateMask & EFFECT_RATE_STD, EFFECT_RATE_STD);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_FAKE_PARTICLE), 2);
  auto* child = static_cast<CFakeParticle*>(gWorkMove.GetHead(EFFECT_LIST_FAKE_PARTICLE));
  EXPECT_EQ(child->GetLength(), 30.0f);
  EXPECT_FALSE(child->IsReal());
  EXPECT_TRUE(particle->IsReal());

  AssertRecorder asserts;
  rigs::TestParticleSpec strange = Spec();
  // No class is installed for kind 6 and no file has number 99; the two reports come from
  // different checks, in this order.
  strange.kind = 6;
  EXPECT_EQ(Spawn(Register(strange)), nullptr);
  EXPECT_EQ(Spawn(99), nullptr);
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].line, 1388);
  EXPECT_EQ(asserts.reports[1].line, 1343);
}

TEST_F(CParticleTest, TheLiveCountRunsFromTheFirstFrameToTheDestruction) {
  rigs::TestParticleSpec spec = Spec();
  spec.children = {{1.0f, 0.0f, 0.0f}};
  rigs::TestRealParticle* particle = Spawn(Register(spec));
  rigs::TestRealParticle* stillborn = Spawn(Register(Spec()));
  EXPECT_EQ(CParticle::GetLiveCount(), 0);
  // Creation does not count. An emitter killed before its first frame must neither add to the
  // count nor take from it when it is destroyed.
  stillborn->RequestKill();  // before its first frame
  env.Frame();
  EXPECT_EQ(CParticle::GetLiveCount(), 2) << "the emitter and its child";
  particle->RequestKill();
  env.Frames(3);
  EXPECT_EQ(CParticle::GetLiveCount(), 0);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_PARTICLE), 0);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_FAKE_PARTICLE), 0);
}

TEST_F(CParticleTest, TheEmittersLastStepWaitsForItsParent) {
  formats::EffectRecord record;
  record.Loop(true);
  ASSERT_TRUE(gEffectMgr.Register(record.bytes.data(), 532, 1));
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // Made with the end flag, so that its kill ends the works that watch it.
  CEffect* parent = CEffect::CreateEx(&identity, nullptr, 1, nullptr, EFFECT_LINK_WHOLE, 0.0f, 1);
  rigs::TestParticleSpec spec = Spec();
  spec.length = 2.0f;
  auto* particle = static_cast<rigs::TestRealParticle*>(CParticle::Create(&identity, parent, Register(spec), nullptr));
  // With this set the emitter stays in step 2 after its 2 frames and keeps ageing by 1 a frame
  // until the parent is killed.
  particle->mLinger = 1;
  env.Frames(6);
  EXPECT_EQ(particle->mStep[0], 2);
  EXPECT_EQ(particle->GetLifeState(), WORK_STATE_RUNNING);
  const float age = particle->mAge;
  env.Frame();
  EXPECT_EQ(particle->mAge, age + 1.0f);
  parent->RequestKill();
  env.Frame();
  EXPECT_EQ(particle->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CParticleTest, PacketsReferToTheirDataBlocksAndACountTheBlockCannotHoldIsCut) {
  rigs::TestRealParticle particle;
  // A strip sprite has 4 positions, so 13 sprites take 52 and still fit a data block.
  particle.SetupPacket(PTCL_SPRITE_STRIP, 13);
  EXPECT_EQ(particle.mVertexCount, 13);
  for (int i = 0; i < 2; ++i) {
    // The first tag covers 23 quadwords; with the tag itself that puts the reference tag at
    // quadword 24, in both packets.
    const uint8_t* ref = particle.mPacket[i] + 24 * 16;
    EXPECT_EQ(ReadU32LE(ref) >> 28, GRAPH_DMA_REF);
    EXPECT_EQ(ReadU32LE(ref) & 0xFFFF, uint32_t{PTCL_DATA_QUADWORDS});
    EXPECT_EQ(ReadU32LE(particle.mPacket[i]) & 0xFFFF, 23u);
  }
  AssertRecorder asserts;
  particle.SetupPacket(PTCL_SPRITE_STRIP, 14);  // 56 positions: more than a block holds
  EXPECT_EQ(particle.mVertexCount, 13);
  particle.SetupPacket(PTCL_SPRITE_LINES, 26);
  EXPECT_EQ(particle.mVertexCount, 26);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(CParticleTest, ADrawnParticleIsLinkedAtItsDepthLevelAndTheResetClearsTheOt) {
  const std::vector<uint32_t> empty = OtChain();
  ASSERT_EQ(empty.size(), 64u);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][2] = 100.0f;
  rigs::TestRealParticle* particle = Spawn(Register(Spec()), &at);
  env.Frames(2, &view.view);  // set up, then drawn
  ASSERT_TRUE(particle->IsDrawRequested());
  const uint32_t packet = GraphAddress(particle->mPacket[particle->GetDataBlock()]);
  ASSERT_NE(packet, 0u);
  const std::vector<uint32_t> drawn = OtChain();
  ASSERT_EQ(drawn.size(), 64u + 3u) << "the packet's three tags";
  // The packet runs right after the tag of its level + 1.
  FVECTOR position{0.0f, 0.0f, 100.0f, 1.0f};
  IVECTOR screen;
  Vu0RotTransPers(&screen, view.view.GetWorldScreen(), &position, 1);
  // A particle hangs behind the tag one above its level. The chain starts at tag 63, so tag n is
  // entry 63 - n, and the packet has to be the entry after it.
  const int level = CParticle::DepthLevel(screen.z);
  const size_t after = static_cast<size_t>(63 - (level + 1));
  EXPECT_EQ(drawn[after], GraphAddress(Tag(level + 1)));
  EXPECT_EQ(drawn[after + 1], packet);
  EXPECT_EQ(CParticle::GetLastMatrix().m[3][2], 100.0f);
  GraphResetOtLists();
  EXPECT_EQ(OtChain(), empty);
}

TEST_F(CParticleTest, TheFlushAddsTheLayersPassesAndLinksTheOtIntoItsBucket) {
  // No particle is made here, so the register writes found are those of the passes around an empty
  // table, in the order they run.
  ParticleOtFlush();
  std::vector<uint64_t> zbuf;
  std::vector<uint64_t> tests;
  for (const rigs::RegWrite& w : rigs::ChainWrites()) {
    if (w.reg == GS_ZBUF_1) zbuf.push_back(w.value);
    if (w.reg == GS_TEST_1) tests.push_back(w.value);
  }
  ASSERT_EQ(zbuf.size(), 2u);
  // Bit 32 of the depth buffer register masks depth writes.
  EXPECT_NE(zbuf[0] >> 32 & 1, 0u) << "the layer does not write depth";
  EXPECT_EQ(zbuf[1] >> 32 & 1, 0u) << "the closing pass writes it again";
  ASSERT_EQ(tests.size(), 2u);
  // Bit 16 switches the depth test on and the two bits above it choose the comparison.
  EXPECT_EQ(tests[0] >> 16 & 7, 1u | 2u << 1) << "depth test greater or equal";
  // The OT runs right after bucket 14's tag, and its end leads on to bucket 15.
  EXPECT_EQ(ReadU32LE(GraphPointer(GraphBucketTag(PTCL_OT_BUCKET), 16) + 4), GraphAddress(Tag(63)));
  EXPECT_EQ(ReadU32LE(Tag(0) + 4), GraphBucketTag(15));
}

TEST_F(CParticleTest, ColourModesMixTheSingleColourWithTheSequence) {
  struct Case {
    uint8_t mode;
    uint32_t expected;
  };
  const uint32_t sequence = 0x11223344u;
  const uint32_t single = 0xAABBCCDDu;
  // The top byte is alpha. Mode 2 takes the sequence's alpha, 0x11, with the single colour, and
  // mode 3 the single colour's alpha, 0xAA, with the sequence's colour.
  const Case cases[] = {{0, sequence}, {1, single}, {2, 0x11BBCCDDu}, {3, 0xAA223344u}};
  for (const Case& c : cases) {
    rigs::TestParticleSpec spec = Spec();
    spec.colourMode = c.mode;
    spec.single = single;
    spec.colours = formats::SteadyColour(sequence);
    rigs::TestRealParticle* particle = Spawn(Register(spec));
    env.Frames(2, &view.view);
    const uint8_t* packet = particle->mPacket[particle->GetDataBlock()];
    // The four colours are packed into quadword 15 of the packet, 4 bytes each.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadU32LE(packet + 15 * 16 + 4 * i), c.expected) << int{c.mode};
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(CParticleTest, AnOnDemandTextureIsUploadedAtTheTopLevelOnFirstUse) {
  std::vector<uint8_t> picture =
      rigs::SolidPicture(32, 16, 0xFFFFFFFFu);
  ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 9, 1, 0));
  gEffectTextureMgr.Reset();
  rigs::TestParticleSpec spec = Spec();
  spec.spriteType = PTCL_SPRITE_STRIP;
  spec.texture = 9;
  rigs::TestRealParticle* particle = Spawn(Register(spec));
  env.Frames(2, &view.view);
  ASSERT_NE(particle->mpTexture, nullptr);
  EXPECT_EQ(particle->mTextureWidth, 32);
  // The low 14 bits of the texture register hold the texture's base in video memory.
  EXPECT_EQ(particle->mTex0 & 0x3FFF, static_cast<uint64_t>(particle->mpTexture->base));
  // The transfer runs first: right after tag 63.
  const uint32_t first = ReadU32LE(Tag(63) + 4);
  EXPECT_EQ(first, GraphAddress(GraphArenaVramSlots(gGraphEnv.bufferIndex & 1)));
  env.Frame(&view.view);
  EXPECT_EQ(ReadU32LE(Tag(63) + 4), GraphAddress(Tag(62))) << "no second upload in the scene";

  AssertRecorder asserts;
  // Packets hang behind the tag one above their level, so with 63 as the top tag, level 62 is the
  // highest there is; 63 is reported and lowered.
  CParticle::UploadTexture(particle->mpTexture, 63);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1257);
  EXPECT_NE(ReadU32LE(Tag(63) + 4), GraphAddress(Tag(62))) << "placed at level 62";
}

TEST_F(CParticleTest, TextureSizesAndAnimationFrameCorners) {
  rigs::TestRealParticle particle;
  AssertRecorder asserts;
  // Nothing is registered under 4 yet, so the size falls back to 64 x 64 and a report is made.
  particle.SetTexture(4);
  EXPECT_EQ(particle.mTextureWidth, 64);
  EXPECT_EQ(particle.mTextureHeight, 64);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 574);

  std::vector<uint8_t> picture =
      rigs::SolidPicture(64, 32, 0xFFFFFFFFu);
  ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 4, 1, 0));
  particle.SetTexture(4);
  EXPECT_EQ(particle.mTextureWidth, 64);
  EXPECT_EQ(particle.mTextureHeight, 32);
  std::vector<uint8_t> anime = formats::WriteTexAnime(2, true, 0, {{0, 0, 8, 8}, {16, 8, 16, 8}});
  ASSERT_TRUE(gTexAnimeMgr.Register(anime.data(), static_cast<uint32_t>(anime.size()), 1));
  particle.mTexAnime.SetData(1);
  particle.mTexAnime.SetFrame(1);
  particle.SetTexAnimeFrame(0);
  // Frame 1 is 16 x 8 texels at (16, 8). Its far corners stop on the last texel inside, 16 + 16 -
  // 1 = 31 and 8 + 8 - 1 = 15, and are divided by the texture's 64 x 32, so the texture must be
  // set first.
  const float expected[4][2] = {{16.0f / 64, 8.0f / 32}, {31.0f / 64, 8.0f / 32}, {16.0f / 64, 15.0f / 32},
                                {31.0f / 64, 15.0f / 32}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(particle.mCorners[i][0], expected[i][0]) << i;
    EXPECT_FLOAT_EQ(particle.mCorners[i][1], expected[i][1]) << i;
  }
}

}  // namespace
