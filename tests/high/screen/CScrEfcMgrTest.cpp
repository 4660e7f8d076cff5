/*
 * Follows screen effects through their life in gScrEfcMgr: creation, building, linking into the
 * frame chain, pausing and release. A test sets up effects, runs env.Frame() and then reads two
 * traces, the log, which gains a line per build, and the bucket chain, which shows whether a
 * packet is called. Packets exist once per buffer index, so a change or a release needs two frames
 * to reach both. Tests that loop over groups or kinds call Init first, so that the previous
 * round's effect is gone.
 */
#include "high/screen/CScrEfcMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/ScreenEffectEnv.h"
#include "win32/WinDebugLog.h"

namespace {

class ScrEfcMgrTest : public ::testing::Test {
 protected:
  rigs::ScreenEffectEnv env;
};

std::vector<std::string> Log() { return rigs::LogLines(); }

// True when the frame chain of the current buffer index calls the effect's packet.
bool Called(const SScrEfc* effect) {
  // Only the packet of the current buffer index counts; the other one may be missing or out of
  // date.
  const int b = gGraphEnv.bufferIndex & 1;
  if (effect->packet == nullptr || effect->packet->data[b] == nullptr) return false;
  // The packet opens with a 16-byte DMA tag, and a chain run is identified by the data behind it.
  const uint32_t address = GraphAddress(effect->packet->data[b]) + 16;
  for (const rigs::ChainRun& run : rigs::WalkBucketChain()) {
    if (run.address == address) return true;
  }
  return false;
}

TEST_F(ScrEfcMgrTest, AnEndedEffectIsNotDrawnAndItsRecordIsFreeAfterTwoFrames) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
  ASSERT_NE(effect, nullptr);
  // Nothing is built at creation; the effect becomes ready once both buffer indexes have had their
  // frame.
  EXPECT_FALSE(gScrEfcMgr.IsReady(effect));
  env.Frame();
  EXPECT_TRUE(Called(effect));
  env.Frame();
  EXPECT_TRUE(Called(effect));
  EXPECT_TRUE(gScrEfcMgr.IsReady(effect));
  // Keep the record now, because the release sets effect->packet to null and its buffers are
  // checked after that.
  SScrEfcPacket* record = effect->packet;

  gScrEfcMgr.End(effect);
  env.Frame();
  EXPECT_FALSE(Called(effect));
  // End does not free at once. The first frame drops the current index's packet, and the effect
  // keeps its kind until the second frame has dropped the other; until then IsAllReady stays
  // false.
  EXPECT_EQ(effect->kind, SCREFC_ANTI_FLICKER);
  EXPECT_EQ(record->data[env.BufferIndex()], nullptr);
  EXPECT_FALSE(gScrEfcMgr.IsAllReady());
  env.Frame();
  EXPECT_EQ(effect->kind, SCREFC_FREE);
  EXPECT_EQ(effect->packet, nullptr);
  EXPECT_EQ(record->data[0], nullptr);
  EXPECT_EQ(record->data[1], nullptr);
  EXPECT_TRUE(gScrEfcMgr.IsAllReady());
  // With no effect left the frame has no screen-effect chain.
  env.Frame();
  EXPECT_EQ(rigs::WalkBucketChain().size(), 0u);
}

TEST_F(ScrEfcMgrTest, EqualPrioritiesAreNotKeptInOrder) {
  // Records A, B, C of one group with priorities 5, 5, 3 render C, B, A.
  SScrEfc* a = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
  SScrEfc* b = gScrEfcMgr.Create(SCREFC_DEPTH_FIELD);
  SScrEfc* c = gScrEfcMgr.Create(SCREFC_EDGE_ANTIALIASE);
  a->priority = 5;
  b->priority = 5;
  c->priority = 3;
  env.Frame();
  // Lines are logged as the effects are built, so their order is the render order. The lowest
  // priority comes first, and of the two equal ones the later created is drawn before the earlier.
  EXPECT_EQ(Log(), (std::vector<std::string>{"effect; edge antialias", "effect; depth of field", "effect; anti flicker"}));
}

TEST_F(ScrEfcMgrTest, SixteenEffectsInOneGroupAllRenderAndTheSeventeenthCreateFails) {
  std::vector<SScrEfc*> effects;
  for (int i = 0; i < SCREFC_EFFECT_COUNT; ++i) {
    effects.push_back(gScrEfcMgr.Create(SCREFC_ANTI_FLICKER));
    ASSERT_NE(effects.back(), nullptr);
  }
  // Another kind fails as well: the limit is on effects in total, not per kind.
  EXPECT_EQ(gScrEfcMgr.Create(SCREFC_BLOOM_GLARE), nullptr);
  env.Frame();
  EXPECT_EQ(Log().size(), 16u);
  for (const SScrEfc* effect : effects) {
    EXPECT_TRUE(Called(effect));
  }
}

TEST_F(ScrEfcMgrTest, KindsOutsideTheTableAreNotCreated) {
  AssertRecorder reports;
  // Kinds run from 1 to 16, so 0 and 17 are the nearest values outside, and each refusal makes one
  // report.
  EXPECT_EQ(gScrEfcMgr.Create(0), nullptr);
  EXPECT_EQ(gScrEfcMgr.Create(17), nullptr);
  EXPECT_EQ(reports.Count(), 2u);
}

TEST_F(ScrEfcMgrTest, AChangeWhilePausedRebuildsBothBuffersAfterResume) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_DEPTH_FIELD);
  env.Frame();
  env.Frame();
  ASSERT_EQ(Log().size(), 2u);

  gScrEfcMgr.Pause(effect);
  EXPECT_TRUE(gScrEfcMgr.IsPaused(effect));
  // The change is made while no frame builds the effect, so it has to be noticed after Resume.
  effect->param.depthField.StartZ = 900.0f;
  env.Frame();
  EXPECT_FALSE(Called(effect));
  env.Frame();
  EXPECT_EQ(Log().size(), 2u);

  EXPECT_TRUE(gScrEfcMgr.Resume(effect));
  // Resume returns true only when it ends a pause; a second call finds nothing to do.
  EXPECT_FALSE(gScrEfcMgr.Resume(effect));
  EXPECT_FALSE(gScrEfcMgr.IsPaused(effect));
  env.Frame();
  // Builds go from 2 to 3 to 4, one per frame as each buffer index comes round, and then stop
  // because both packets hold the new StartZ.
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_TRUE(Called(effect));
  env.Frame();
  EXPECT_EQ(Log().size(), 4u);
  env.Frame();
  EXPECT_EQ(Log().size(), 4u);
}

TEST_F(ScrEfcMgrTest, AGroupOfPausedEffectsStillEmitsItsChain) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
  gScrEfcMgr.Pause(effect);
  env.Frame();
  EXPECT_TRUE(Log().empty());
  const std::vector<rigs::RegWrite> writes = rigs::ChainWrites();
  // Header: TEXFLUSH, XYOFFSET_1; trailer: TEXA, TEST_1, TEX1_1, SCISSOR_1, ZBUF_1, FRAME_1,
  // XYOFFSET_1.
  std::vector<uint8_t> regs;
  // Keep the register numbers in write order, so that the comparison also checks the sequence and
  // finds no effect's writes between header and trailer.
  for (const rigs::RegWrite& w : writes) regs.push_back(w.reg);
  EXPECT_EQ(regs, (std::vector<uint8_t>{GS_TEXFLUSH, GS_XYOFFSET_1, GS_TEXA, GS_TEST_1, GS_TEX1_1, GS_SCISSOR_1,
                                        GS_ZBUF_1, GS_FRAME_1, GS_XYOFFSET_1}));
  EXPECT_EQ(rigs::Values(writes, GS_TEXA), (std::vector<uint64_t>{0x8080}));
  EXPECT_EQ(rigs::Values(writes, GS_TEST_1), (std::vector<uint64_t>{0x7158B}));
  EXPECT_EQ(rigs::Values(writes, GS_TEX1_1), (std::vector<uint64_t>{0x60}));
  // The chain ends in the end tag that the bucket link turned into a next tag.
  const uint8_t* chain = GraphArenaScreenEffectChain(env.BufferIndex());
  const uint32_t blockWords = ReadU32LE(chain) & 0xFFFF;
  EXPECT_EQ(ReadU32LE(chain) >> 28, GRAPH_DMA_CNT);
  // The low 16 bits of the first tag count its data quadwords and the top 4 bits hold the tag
  // type. Skipping the tag and its data gives the next tag: with a count of 3 it lies at byte 16 x
  // 4 = 64.
  EXPECT_EQ(ReadU32LE(chain + 16 * (blockWords + 1)) >> 28, GRAPH_DMA_NEXT);
}

TEST_F(ScrEfcMgrTest, EachGroupIsLinkedIntoItsBucket) {
  // Indexed by group: an effect of group 0 is drawn from bucket 18, one of group 1 from bucket 5.
  const int buckets[SCREFC_GROUP_COUNT] = {18, 5, 10, 12, 23, 27};
  for (int group = 0; group < SCREFC_GROUP_COUNT; ++group) {
    SCOPED_TRACE(group);
    gScrEfcMgr.Init();
    SScrEfc* effect = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
    effect->group = static_cast<uint8_t>(group);
    env.Frame();
    const uint8_t* tag = GraphPointer(GraphBucketTag(buckets[group]), 16);
    // The second word of a bucket's tag is the address it leads to. With a single group in use,
    // its chain begins at the start of the arena's chain for this buffer index.
    EXPECT_EQ(ReadU32LE(tag + 4), GraphAddress(GraphArenaScreenEffectChain(env.BufferIndex())));
  }
}

TEST_F(ScrEfcMgrTest, EveryBuildWritesTheKindsLogLine) {
  // Indexed by kind, with slot 0 unused because kinds start at 1. The lines are compared whole, so
  // the spelling must match the logged text to the letter.
  const char* const texts[SCREFC_KIND_LAST + 1] = {
      nullptr,
      "effect; anti flicker",
      "effect; depth of field",
      "effect; focus",
      "effect; gradation fog",
      "effect; color collection",
      "effect; light glare",
      "effect; star glare",
      "effect; bloom glare",
      "effect; bloom glow",
      "effect; directional glow",
      "effect; heat haze",
      "effect; random noise",
      "effect; procedual mist",
      "effect; edge detect",
      "effect; edge antialias",
      "effect; light scattering",
  };
  for (int kind = 1; kind <= SCREFC_KIND_LAST; ++kind) {
    SCOPED_TRACE(kind);
    gScrEfcMgr.Init();
    // The log keeps growing across rounds, so it is emptied for the count to cover this kind
    // alone.
    WinDebugLogClear();
    SScrEfc* effect = gScrEfcMgr.Create(kind);
    for (int frame = 0; frame < 4; ++frame) env.Frame();
    // One build per buffer index, then the cached packets. DirectionalGlow writes the light's
    // direction into its parameters, which the change check covers: once more.
    const std::vector<std::string> builds(kind == SCREFC_DIRECTIONAL_GLOW ? 3 : 2, texts[kind]);
    EXPECT_EQ(Log(), builds);
    EXPECT_TRUE(gScrEfcMgr.IsReady(effect));
    // LightScattering logs its builds like the others but leaves no packet for the chain to call.
    EXPECT_EQ(Called(effect), kind != SCREFC_LIGHT_SCATTERING);
  }
}

TEST_F(ScrEfcMgrTest, AnEffectThatDrawsNothingCountsAsReady) {
  // LightScattering builds nothing: a scene waiting for all effects is not held up by it.
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_LIGHT_SCATTERING);
  env.Frame();
  // One frame covers one buffer index only. Readiness follows the builds done, not the packets
  // that came out of them, so the second frame settles it.
  EXPECT_FALSE(gScrEfcMgr.IsAllReady());
  env.Frame();
  EXPECT_TRUE(gScrEfcMgr.IsAllReady());
  EXPECT_EQ(effect->packet->data[0], nullptr);
  EXPECT_EQ(effect->packet->data[1], nullptr);
}

TEST_F(ScrEfcMgrTest, APacketRecordStaysWithItsEffectUntilTheEffectIsCleared) {
  SScrEfc* a = gScrEfcMgr.Create(SCREFC_BLOOM_GLARE);
  env.Frame();
  env.Frame();
  SScrEfcPacket* record = a->packet;
  ASSERT_NE(record, nullptr);
  // Both packets are lost: the new parameters give a packet that does not fit.
  a->param.bloom.Feedback = 10000;
  env.Frame();
  env.Frame();
  ASSERT_EQ(record->data[0], nullptr);
  ASSERT_EQ(record->data[1], nullptr);
  // With both buffers null the record looks unused, but it still belongs to a; handing it to b
  // would make two effects share one packet.
  EXPECT_EQ(a->packet, record);

  SScrEfc* b = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
  env.Frame();
  ASSERT_NE(b->packet, nullptr);
  EXPECT_NE(b->packet, record);
  // Going back to a size that fits is a change like any other, and two frames rebuild both packets
  // into the same effect.
  a->param.bloom.Feedback = 3;
  env.Frame();
  env.Frame();
  EXPECT_TRUE(Called(a));
  EXPECT_TRUE(Called(b));
  EXPECT_NE(a->packet->data[env.BufferIndex()], b->packet->data[env.BufferIndex()]);
}

TEST_F(ScrEfcMgrTest, EvalCurveColorInterpolatesInStepsOfOneOver128) {
  const uint32_t colours[2] = {0x80000000, 0x80FFFFFF};
  const uint8_t keys[2] = {0, 255};
  const uint8_t alphas[2] = {0, 255};
  const uint8_t shortKeys[2] = {0, 16};
  struct Case {
    const char* name;
    int position;
    const uint8_t* colourKeys;
    int colourCount;
    int alphaCount;
    uint32_t expected;
  };
  // The position between two keys is first scaled to 0..128: 31 gives (31 x 128) / 255 = 15, and
  // 255 gives 128, which returns the key's value exactly. A curve with fewer than two keys makes
  // the whole result 0, colour and alpha alike.
  const Case cases[] = {
      // 0 + ((255 x 15) >> 7) = 29 per channel, and the same for the alpha.
      {"at 31", 31, keys, 2, 2, 0x1D1D1D1D},
      {"at a key", 255, keys, 2, 2, 0xFFFFFFFF},
      {"at 0", 0, keys, 2, 2, 0x00000000},
      // No key reaches 31: 128 per channel, alpha 0.
      {"beyond the last key", 31, shortKeys, 2, 2, 0x00808080},
      {"one colour key", 31, keys, 1, 2, 0},
      {"one alpha key", 31, keys, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The alpha curve uses the same keys as the colour curve, so in the case past the last key
    // both run out at 16.
    const uint8_t* alphaKeys = c.colourKeys == shortKeys ? shortKeys : keys;
    EXPECT_EQ(CScrEfcMgr::EvalCurveColor(c.position, colours, c.colourKeys, c.colourCount, alphas, alphaKeys,
                                         c.alphaCount),
              c.expected);
  }
}

}  // namespace
