/*
 * Steps effects through the rig frame by frame and compares their state with values worked out by
 * hand. A test writes a record, registers it under a number, spawns an effect from that number and
 * then runs env.Frame until members or queued packets show the result. The registry refers to the
 * caller's bytes and keeps the first record given for a number, so each record needs its own
 * number and must stay in place. The model tests at the end add a model and texture package to the
 * same fixture.
 */
#include "high/effect/CEffect.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "game/world/CDraw.h"
#include "high/screen/CDrawPrim.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CTextureMgr.h"
#include "high/model/MdlFile.h"
#include "low/GraphArena.h"
#include "low/GraphPacket.h"
#include "low/CPtxManager.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/ExactBytes.h"
#include "rigs/ModelFixture.h"

namespace {

class CEffectTest : public ::testing::Test {
 protected:
  // Registers the record under `no` (the bytes must outlive the effects).
  void Register(formats::EffectRecord& record, int16_t no = 1) {
    // A fatal failure here only leaves this helper, not the calling test, which then runs on
    // without its record.
    ASSERT_TRUE(gEffectMgr.Register(record.bytes.data(), static_cast<uint32_t>(record.bytes.size()), no));
  }
  CEffect* Spawn(int no = 1) {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    return CEffect::Create(&identity, nullptr, no, nullptr);
  }
  // The newest textured polygon linked at level 0 of a packet OT list.
  static const uint8_t* Polygon(int list) {
    // At least 24 bytes must be readable, because VertexU goes on to read the word at offset 20.
    const uint8_t* first = GraphPointer(GraphOtLevelWord(list, 0) & GRAPH_ADDRESS_MASK, 24);
    return first != nullptr && ReadU32LE(first) >> 28 == GRAPH_PACKET_PRIM ? first : nullptr;
  }
  // Follows the address at offset 20 to vertices of 20 bytes each and reads the signed u at offset
  // 16, in sixteenths of a texel. Vertex 2 starts 40 bytes in, so its u is at byte 56.
  static int16_t VertexU(const uint8_t* polygon, int i) {
    return ReadI16LE(GraphPointer(ReadU32LE(polygon + 20) + 20 * static_cast<uint32_t>(i), 20) + 16);
  }

  // A record that lives as long as the test's effects.
  formats::EffectRecord& NewRecord() { return records.emplace_back(); }

  // A deque leaves earlier elements in place when it grows; a vector could move them and break the
  // references NewRecord gave out.
  std::deque<formats::EffectRecord> records;
  rigs::EffectEnv env;
  rigs::EffectView view;
};

TEST_F(CEffectTest, TheRegistryRefusesShortRecordsAndKeepsTheFirstRecordOfANumber) {
  AssertRecorder asserts;
  formats::EffectRecord first;
  formats::EffectRecord second;
  first.Life(40);
  second.Life(50).Loop(true);
  const test::ExactBytes shortRecord(std::vector<uint8_t>(first.bytes.begin(), first.bytes.end() - 1));
  EXPECT_FALSE(gEffectMgr.Register(shortRecord.data(), shortRecord.size(), 1));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(gEffectMgr.GetLength(1), -1.0f);
  Register(first, 1);
  Register(second, 1);
  Register(second, 2);
  // Comparing addresses shows that the bytes are not copied, and that the second call for number
  // 1, though it returned true, changed nothing.
  EXPECT_EQ(gEffectMgr.Find(1), first.bytes.data());
  EXPECT_EQ(gEffectMgr.GetLength(1), 40.0f);
  EXPECT_EQ(gEffectMgr.GetLength(2), 1000000.0f);
  // Numbers 1 and 2 are taken, so running to EFFECT_MGR_SIZE inclusive fills the registry.
  for (int16_t no = 3; no <= EFFECT_MGR_SIZE; ++no) Register(first, no);
  asserts.Clear();
  EXPECT_FALSE(gEffectMgr.Register(first.bytes.data(), 532, 999));
  ASSERT_EQ(asserts.Count(), 1u);
  // The line is the one the assert itself reports, so it must change together with the number in
  // the asserting code, as must the other report lines in these tests.
  EXPECT_EQ(asserts.reports[0].line, 148);
  EXPECT_TRUE(gEffectMgr.Register(first.bytes.data(), 532, 2)) << "a known number even when full";
}

TEST_F(CEffectTest, AnUnregisteredNumberMakesNoEffect) {
  AssertRecorder asserts;
  EXPECT_EQ(Spawn(7), nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "high/CEffect");
  EXPECT_EQ(asserts.reports[0].line, 182);
}

// The distance is cut to whole units and the larger bound is not returned: 10 to 10.5 leaves only
// 10, and 13 to 10, bounds swapped, leaves 10, 11 and 12. The sets match only if each value turns
// up, hence 200 draws.
TEST_F(CEffectTest, RandomRangesAreWholeUnitsAboveTheSmallerBound) {
  std::set<float> narrow, wide;
  for (int i = 0; i < 200; ++i) {
    narrow.insert(CEffect::RandomRange(10.0f, 10.5f));
    wide.insert(CEffect::RandomRange(13.0f, 10.0f));
  }
  EXPECT_EQ(narrow, (std::set<float>{10.0f}));
  EXPECT_EQ(wide, (std::set<float>{10.0f, 11.0f, 12.0f}));
}

TEST_F(CEffectTest, ScaleKeysGrowToTheTargetAndHoldItWithOrWithoutLoop) {
  for (bool loop : {false, true}) {
    formats::EffectRecord& record = NewRecord();
    // One segment of 10 frames from 1 to 2, closed by -1, adds 0.1 a frame. seen[i] is the value
    // after frame i + 1, so seen[4] is 1.5.
    record.ScaleKeys(0, loop, {10, -1}, {1.0f, 2.0f});
    // The looping variant gets its own number, since a second record for number 1 would be
    // ignored.
    Register(record, loop ? 2 : 1);
    CEffect* effect = Spawn(loop ? 2 : 1);
    ASSERT_NE(effect, nullptr);
    std::vector<float> seen;
    for (int frame = 1; frame <= 20; ++frame) {
      env.Frame();
      seen.push_back(effect->mScale[0]);
    }
    EXPECT_NEAR(seen[0], 1.1f, 1e-5f) << loop;
    EXPECT_NEAR(seen[4], 1.5f, 1e-5f) << loop;
    EXPECT_FLOAT_EQ(seen[9], 2.0f) << loop;
    EXPECT_FLOAT_EQ(seen[19], 2.0f) << loop;
    EXPECT_FLOAT_EQ(effect->mScale[1], 1.0f) << "an axis without keys keeps key value 0";
  }
}

TEST_F(CEffectTest, ALoopingChannelWhoseFirstSegmentTakesNoTimeStops) {
  formats::EffectRecord& record = NewRecord();
  // The loop is 0 frames long, so going round would take no time off. The channel stays at its
  // first key, 1, and does not take the 3 the segment leads to.
  record.ScaleKeys(2, true, {0, -1}, {1.0f, 3.0f});
  Register(record);
  CEffect* effect = Spawn();
  env.Frames(3);  // would never end a frame if the loop went round without time
  EXPECT_FLOAT_EQ(effect->mScale[2], 1.0f) << "as without the loop: the segment ran out at once";
}

TEST_F(CEffectTest, ANegativeDurationEndsTheChannelLikeMinusOne) {
  // Segment 0 grows from 1 to 2 in 5 frames; the -10 behind it ends the list, so the channel holds
  // 2. Looping, the three segments would sum to -2 frames and the loop would never end.
  for (bool loop : {false, true}) {
    formats::EffectRecord& record = NewRecord();
    // The 3 frames and the keys 3 and 4 lie behind the end mark, so a value above 2 would mean the
    // channel had read past it.
    record.ScaleKeys(0, loop, {5, -10, 3, -1}, {1.0f, 2.0f, 3.0f, 4.0f});
    Register(record, loop ? 2 : 1);
    CEffect* effect = Spawn(loop ? 2 : 1);
    ASSERT_NE(effect, nullptr);
    env.Frames(5);
    EXPECT_FLOAT_EQ(effect->mScale[0], 2.0f) << loop;
    env.Frames(20);
    EXPECT_FLOAT_EQ(effect->mScale[0], 2.0f) << loop;
  }
}

// An effect writes into the record it was made from, so the bytes must be writable, and one
// effect's first frame changes what later effects of that number see. Both still stand at the
// first key, 3.
TEST_F(CEffectTest, AFirstDurationOfMinusOneSwitchesTheAxisOffForLaterEffectsOfTheRecord) {
  formats::EffectRecord record;
  record.ScaleKeys(1, false, {-1}, {3.0f, 5.0f});
  Register(record);
  CEffect* first = Spawn();
  // Creation alone leaves the axis flag set; it is cleared during the first frame.
  EXPECT_EQ(record.bytes[137], 1);
  env.Frame();
  EXPECT_EQ(record.bytes[137], 0) << "the record itself";
  EXPECT_FLOAT_EQ(first->mScale[1], 3.0f);
  CEffect* later = Spawn();
  env.Frames(3);
  EXPECT_FLOAT_EQ(later->mScale[1], 3.0f);
}

TEST_F(CEffectTest, RotationKeysAndFreeSpin) {
  formats::EffectRecord keyed;
  // Up by 40 in 4 frames is 10 a frame, then down by 20 in 4 frames is 5 a frame.
  keyed.RotationKeys(2, false, {4, 4, -1}, {0.0f, 40.0f, 20.0f});
  Register(keyed, 1);
  formats::EffectRecord spinning;
  spinning.Spin(100.0f, 0.0f, 0.0f);
  Register(spinning, 2);
  CEffect* a = Spawn(1);
  CEffect* b = Spawn(2);
  std::vector<float> angles, spins;
  for (int i = 0; i < 8; ++i) {
    env.Frame();
    angles.push_back(a->mRotation[2]);
    spins.push_back(b->mRotation[0]);
  }
  EXPECT_EQ(angles, (std::vector<float>{10, 20, 30, 40, 35, 30, 25, 20}));
  // 100 degrees a frame, brought back into [-180, 180] by one turn.
  EXPECT_EQ(spins, (std::vector<float>{100, -160, -60, 40, 140, -120, -20, 80}));
}

TEST_F(CEffectTest, TheLaunchSpeedDecaysToRestAndGravityPullsDownInWorldSpace) {
  formats::EffectRecord record;
  // The speed of 2 loses 0.5 a frame, so the steps are 2, 1.5, 1, 0.5 and then 0; it does not turn
  // negative, unlike a generator's line path. The fall starts at 0 and grows by 1 a frame, to 5 in
  // the sixth.
  record.Launch(0.0f, 0.0f, 2.0f, 0.5f).Gravity(1.0f);
  Register(record);
  CEffect* effect = Spawn();
  std::vector<float> xs, ys;
  for (int i = 0; i < 6; ++i) {
    env.Frame();
    xs.push_back(effect->mOffset.x);
    ys.push_back(effect->mOffset.y);
  }
  EXPECT_EQ(xs, (std::vector<float>{2.0f, 3.5f, 4.5f, 5.0f, 5.0f, 5.0f}));
  EXPECT_EQ(ys, (std::vector<float>{0.0f, -1.0f, -3.0f, -6.0f, -10.0f, -15.0f}));
}

TEST_F(CEffectTest, ScrollWrapsPast255) {
  formats::EffectRecord record;
  // After 26 frames the sum is 260, and the wrap takes off 255, not 256, leaving 5.
  record.Scroll(true, 10.0f, false, 0.0f);
  Register(record);
  CEffect* effect = Spawn();
  env.Frames(25);
  EXPECT_FLOAT_EQ(effect->mScroll[0], 250.0f);
  env.Frame();
  EXPECT_FLOAT_EQ(effect->mScroll[0], 5.0f);
}

TEST_F(CEffectTest, TheScrolledRectangleWrapsByWholeTextureWidths) {
  std::vector<uint8_t> picture = rigs::SolidPicture(16, 16, 0xFF0000FFu);
  ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 5, 1, 0));
  gEffectTextureMgr.Reset();
  formats::EffectRecord& record = NewRecord();
  record.Texture(5, 0, 0, 4, 4).Scroll(true, 200.0f, false, 0.0f).Loop(true).NoDepthSort(true).Size(8, 8, 0, 4, 4);
  Register(record);
  CEffect* effect = Spawn();
  // Offsets 200, 400 - 255 = 145 and 345 - 255 = 90: u0 = offset mod 16 (16 for a whole turn).
  for (const int u0 : {8, 1, 10}) {
    env.Frame(&view.view);
    const uint8_t* polygon = Polygon(0);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(VertexU(polygon, 0), u0 * 16) << effect->mScroll[0];
    EXPECT_EQ(VertexU(polygon, 2), (u0 + 4) * 16);
  }

  // A speed above 255 a frame keeps the offset within a turn: 1000 is 235 past three turns.
  formats::EffectRecord& fast = NewRecord();
  fast.Scroll(true, 1000.0f, false, 0.0f).Loop(true);
  Register(fast, 2);
  CEffect* racer = Spawn(2);
  env.Frame();
  EXPECT_FLOAT_EQ(racer->mScroll[0], 235.0f);
  // Taking off 255 only once a frame would let the offset grow by 745 a frame, which a long run
  // shows.
  env.Frames(1000);
  EXPECT_LE(racer->mScroll[0], 255.0f);
}

TEST_F(CEffectTest, TheDistanceFadeByMode) {
  // FadeAlpha is called directly, with no frame run, so the view has to be made current here.
  CView::SetCurrent(&view.view);  // the camera at z -300
  struct Case {
    int mode;
    float distance;
    float z;  // of the point; the camera is 300 away from z 0
    uint32_t expected;
  };
  // Mode 0 ignores the distance. Mode 1 gives 128 x 300 / 600 = 64, is capped at 128 and keeps
  // full alpha for distance 0. In mode 2 a point 300 away keeps half its alpha at 800 and none at
  // 400; the points at z -300 lie at the camera itself and get 0.
  const Case cases[] = {
      {0, 100.0f, 0.0f, 128},   {1, 600.0f, 0.0f, 64},   {1, 200.0f, 0.0f, 128}, {1, 0.0f, 0.0f, 128},
      {2, 800.0f, 0.0f, 64},    {2, 400.0f, 0.0f, 0},    {2, 200.0f, -300.0f, 0}, {2, 150.0f, -300.0f, 0},
  };
  for (const Case& c : cases) {
    formats::EffectRecord& record = NewRecord();
    record.Fade(c.mode, c.distance);
    Register(record, static_cast<int16_t>(10 + (&c - cases)));
    CEffect* effect = Spawn(static_cast<int16_t>(10 + (&c - cases)));
    const FVECTOR p{0.0f, 0.0f, c.z, 1.0f};
    EXPECT_EQ(effect->FadeAlpha(128, &p), c.expected) << c.mode << " " << c.distance << " " << c.z;
  }
}

TEST_F(CEffectTest, ACameraOffsetPullsTowardTheCameraOrPlacesThePointInFrontOfIt) {
  CView::SetCurrent(&view.view);
  struct Case {
    int mode;
    FVECTOR expected;
  };
  // In mode 1 the line from the camera to the point is (50, 0, 300), 304.138 long; 100 times its
  // unit vector is taken off, giving about (33.56, 0, -98.64). Mode 2 drops the point's own
  // position for the spot 100 ahead of the camera, z -300 + 100 = -200.
  const Case cases[] = {{0, {50, 0, 0, 1}}, {1, {50.0f - 100.0f * 0.16439899f, 0, -100.0f * 0.98639392f, 1}},
                        {2, {0, 0, -200, 1}}};
  for (const Case& c : cases) {
    formats::EffectRecord& record = NewRecord();
    record.CameraOffset(c.mode, 100.0f);
    Register(record, static_cast<int16_t>(20 + c.mode));
    CEffect* effect = Spawn(static_cast<int16_t>(20 + c.mode));
    const FVECTOR p{50.0f, 0.0f, 0.0f, 1.0f};
    FVECTOR out;
    effect->CameraOffset(&out, &p);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(out[j], c.expected[j], 1e-3f) << c.mode << " " << j;
  }
}

TEST_F(CEffectTest, AFlippedRectangleSwapsItsEdges) {
  formats::EffectRecord record;
  // The rectangle spans u 16 to 16 + 32 = 48, and the flip gives the right edge to the first two
  // vertices.
  record.Texture(5, 16, 0, 32, 32).Flip(true, false).NoDepthSort(true).Size(8, 8, 0, 4, 4);
  Register(record);
  Spawn();
  env.Frame(&view.view);
  const uint8_t* polygon = Polygon(0);
  ASSERT_NE(polygon, nullptr);
  // The sprite's vertices take (u0, v0), (u0, v1), (u1, v0), (u1, v1): u from 48 to 16 texels.
  EXPECT_EQ(VertexU(polygon, 0), 48 * 16);
  EXPECT_EQ(VertexU(polygon, 2), 16 * 16);
}

TEST_F(CEffectTest, LifeEndsTheEffectOrLetsItWaitForItsParent) {
  formats::EffectRecord record;
  // Frames 1 to 3 use up the life and the fourth asks for the kill.
  record.Life(3);
  Register(record);
  CEffect* loner = Spawn();
  env.Frames(3);
  EXPECT_EQ(loner->GetLifeState(), WORK_STATE_RUNNING);
  env.Frame();
  EXPECT_EQ(loner->GetLifeState(), WORK_STATE_KILL_REQUESTED);

  formats::EffectRecord endless;
  // The parent loops, so its life cannot end it before the RequestKill below.
  endless.Loop(true);
  Register(endless, 2);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // Made with the end flag, so that its kill ends the effects that watch it.
  CEffect* parent = CEffect::CreateEx(&identity, nullptr, 2, nullptr, EFFECT_LINK_WHOLE, 0.0f, 1);
  CEffect* waiting = CEffect::Create(&identity, parent, 1, nullptr);
  // Without this the effect would end like the loner, in its fourth frame. With it the effect goes
  // to step 2 when its life is over and stays there until the parent is killed.
  waiting->mLinger = 1;
  env.Frames(5);
  EXPECT_EQ(waiting->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(waiting->mStep[0], 2);
  parent->RequestKill();
  env.Frame();
  EXPECT_EQ(waiting->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEffectTest, HiddenTimeAndTheHideFlagKeepTheEffectFromDrawing) {
  formats::EffectRecord record;
  record.Loop(true);
  Register(record);
  CEffect* hidden = Spawn();
  // Each frame uses up one unit, so frames 1 and 2 stay undrawn and frame 3 is the first drawn.
  // mHide does not run out.
  hidden->mHiddenTime = 2.0f;
  CEffect* hiding = Spawn();
  hiding->mHide = 1;
  std::vector<bool> drawn;
  for (int i = 0; i < 4; ++i) {
    env.Frame();
    drawn.push_back(hidden->IsDrawRequested());
    EXPECT_FALSE(hiding->IsDrawRequested());
  }
  EXPECT_EQ(drawn, (std::vector<bool>{false, false, true, true}));
}

TEST_F(CEffectTest, AModelEffectAsksToBeKilledAtItsStart) {
  formats::EffectRecord record;
  // Draw type 5 needs a model and this test registers none, so the first frame already gives up.
  record.DrawType(5);
  Register(record);
  CEffect* effect = Spawn();
  env.Frame();
  EXPECT_EQ(effect->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_FALSE(effect->IsDrawRequested());
}

TEST_F(CEffectTest, ResidentTexturesAreDrawnAndOnDemandOnesAreUploadedOnFirstUse) {
  std::vector<uint8_t> copy = rigs::SolidPicture(16, 16, 0xFF0000FFu);
  ASSERT_TRUE(gEffectTextureMgr.Register(copy.data(), static_cast<uint32_t>(copy.size()), 5, 1, 0));
  gEffectTextureMgr.Reset();
  formats::EffectRecord record;
  record.Texture(5, 0, 0, 16, 16).Loop(true).NoDepthSort(true);
  Register(record);
  CEffect* effect = Spawn();
  env.Frame(&view.view);
  ASSERT_NE(effect->mpTexture, nullptr);
  EXPECT_EQ(effect->mpTexture->width, 16);
  // The upload is queued in OT list 2 as a transfer record.
  const uint8_t* transfer = GraphPointer(GraphOtLevelWord(2, 0) & GRAPH_ADDRESS_MASK, 20);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(ReadU32LE(transfer) >> 28, GRAPH_PACKET_TRANSFER);
  env.Frame(&view.view);
  // Top four bits of 0 mean that no packet is linked at the level.
  EXPECT_EQ(GraphOtLevelWord(2, 0) >> 28, 0u) << "transferred in this scene: no second upload";
}

// ---- draw type 5: models ----

class CEffectModelTest : public CEffectTest {
 protected:
  // The model bytes are relocated in place before they are registered. Number 5 is then ready for
  // each model test, so a test of a missing model needs another number.
  CEffectModelTest() : model(formats::WriteModel(formats::ChainSpec(2))), textures(formats::SolidTexturePackage(1, 0x80808080)) {
    MdlRelocMod(model.bytes.data(), static_cast<uint32_t>(model.bytes.size()));
    gEffectModelMgr.Register(5, model.bytes.data(), textures.data(), static_cast<uint32_t>(textures.size()));
  }
  int References() const { return gPtxManager.ReferenceCount(textures.data()); }

  formats::MdlBytes model;
  std::vector<uint8_t> textures;
};

TEST_F(CEffectModelTest, AModelEffectBindsItsModelColoursItAndLetsItGoAtItsEnd) {
  formats::EffectRecord& record = NewRecord();
  // The colour word is read from the low byte up: 0x10, 0x20 and 0x30 colour the model and 0x40 is
  // its alpha.
  record.Model(5, 1, 4).Life(3).Colours(formats::SteadyColour(0x40302010u));
  Register(record);
  CEffect* effect = Spawn();
  env.Frame(&view.view);
  ASSERT_NE(effect->mpDraw, nullptr);
  EXPECT_EQ(effect->mpDraw->IsModelSet(), 1);
  EXPECT_EQ(References(), 1);
  // Refers into the effect's own drawing object, so it must not be used after the frames below, in
  // which the effect goes.
  const CModel& m = *effect->mpDraw->GetModel();
  EXPECT_EQ(m.GetPart(0)->color[0], 0x10) << "colour mode 1: the sequence's colour for the whole model";
  EXPECT_EQ(m.GetPart(0)->color[2], 0x30);
  EXPECT_EQ(m.GetPart(0)->alpha, 0x40) << "alpha mode 4: its alpha";
  EXPECT_EQ(m.mTimeRate, 1.0f) << "the model runs at the effect's speed";
  env.Frames(6, &view.view);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), 0);
  EXPECT_EQ(References(), 0) << "the package went with the effect";
}

TEST_F(CEffectModelTest, WithoutAModelOrWithAPlaceholderPackageTheEffectEnds) {
  // Number 6 has no model at all, while 7 gets the same model bytes as 5, so only its package can
  // be what ends the second effect.
  formats::EffectRecord& missing = NewRecord();
  missing.Model(6);
  Register(missing, 1);
  std::vector<uint8_t> placeholder(64, 0);
  WriteU32LE(placeholder.data(), 49);
  gEffectModelMgr.Register(7, model.bytes.data(), placeholder.data(), static_cast<uint32_t>(placeholder.size()));
  formats::EffectRecord& standIn = NewRecord();
  standIn.Model(7);
  Register(standIn, 2);
  Spawn(1);
  Spawn(2);
  env.Frames(3, &view.view);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), 0);
}

TEST_F(CEffectModelTest, TheOrderingLevelFollowsAnotherDrawingObjectsModel) {
  formats::EffectRecord& modelRecord = NewRecord();
  modelRecord.Model(5).ModelStx(10, 20, 0.5f, 0.0f);
  Register(modelRecord, 1);
  formats::EffectRecord& sprite = NewRecord();
  Register(sprite, 2);
  formats::EffectRecord& unknown = NewRecord();
  unknown.DrawType(6);
  Register(unknown, 3);
  CEffect* effect = Spawn(1);
  CEffect* flat = Spawn(2);
  env.Frame(&view.view);
  ASSERT_NE(effect->mpDraw, nullptr);
  EXPECT_FLOAT_EQ(effect->mpDraw->GetModel()->mStxParam[0], 10.5f) << "started with 10, drifted once";
  EXPECT_FLOAT_EQ(effect->mpDraw->GetModel()->mStxParam[1], 20.0f);
  CDraw other;
  // The level taken over is the other model's plus the offset, 7 + 3 = 10. An effect of the
  // default draw type answers false; an unknown type reports an assert yet answers true.
  other.GetModel()->SetOtLevel(7);
  EXPECT_TRUE(effect->SetOtLevelFrom(&other, 3));
  EXPECT_EQ(effect->mpDraw->GetModel()->GetOtLevel(), 10);
  EXPECT_FALSE(flat->SetOtLevelFrom(&other, 3));
  CEffect* odd = Spawn(3);
  // Installed only after the spawn, so the one report counted comes from SetOtLevelFrom.
  AssertRecorder asserts;
  EXPECT_TRUE(odd->SetOtLevelFrom(&other, 3));
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 3497);
}

}  // namespace
