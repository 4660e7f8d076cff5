/*
 * Exercises the generator that names screen effects by kind and sub number, keeps them in slots
 * and fills their parameters from records or from set data. The generator finds a slot, the global
 * manager gscope holds the effect itself, and SetParam copies a record into it; SetEffectSet does
 * all this for a whole list of records. Releasing frees the slot at once but only marks the effect
 * as ending, so the tests fetch effect pointers before they release. The fixture calls Init first,
 * which ends whatever effects the manager still holds.
 */
#include "high/screen/CScrEfcGenerator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/ScreenEffectEnv.h"
#include "formats/ScreenEffectSetWriter.h"

namespace {

class ScrEfcGeneratorTest : public ::testing::Test {
 protected:
  // The body runs after both members are constructed, and env is declared first so that it is set
  // up before the generator and destroyed after it.
  ScrEfcGeneratorTest() { generator.Init(); }
  rigs::ScreenEffectEnv env;
  CScrEfcGenerator generator;
};

// A null effect counts as not ending, so a failed lookup shows up as a failed expectation and not
// as a crash.
bool Ending(const SScrEfc* effect) { return effect != nullptr && (effect->flags & SCREFC_ENDING) != 0; }

// Lets a float be compared inside a list of raw parameter words, for example 0.5f as 0x3F000000.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST_F(ScrEfcGeneratorTest, SlotsNameEffectsByKindAndSub) {
  // Search answers 0xFFFF for an effect that has no slot, while Create answers with negative
  // codes: -2 for a kind and sub pair that already exists and -1 when no slot is left.
  EXPECT_EQ(generator.Search(SCREFC_BLOOM_GLOW), 0xFFFF);
  EXPECT_EQ(generator.Create(SCREFC_BLOOM_GLOW), 0);
  EXPECT_EQ(generator.Create(SCREFC_BLOOM_GLOW), -2);
  EXPECT_EQ(generator.CreateSub(SCREFC_BLOOM_GLOW, 1), 1);
  EXPECT_EQ(generator.Create(SCREFC_FOCUS), 2);
  EXPECT_EQ(generator.Search(SCREFC_FOCUS), 2);
  EXPECT_EQ(generator.SearchSub(SCREFC_BLOOM_GLOW, 1), 1);
  SScrEfc* glow = generator.GetEffect(SCREFC_BLOOM_GLOW);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->kind, SCREFC_BLOOM_GLOW);
  EXPECT_NE(generator.GetEffectSub(SCREFC_BLOOM_GLOW, 1), glow);

  EXPECT_EQ(generator.Release(SCREFC_BLOOM_GLOW), 0);
  // The pointer from before the release is still used here, because the generator can no longer
  // find the effect although its flags can still be read.
  EXPECT_TRUE(Ending(glow));
  EXPECT_EQ(generator.Release(SCREFC_BLOOM_GLOW), -1);
  EXPECT_EQ(generator.GetEffect(SCREFC_BLOOM_GLOW), nullptr);
  // The freed slot is taken first.
  EXPECT_EQ(generator.Create(SCREFC_STAR_GLARE), 0);
}

TEST_F(ScrEfcGeneratorTest, TwentySlotsAndSixteenEffects) {
  for (int i = 0; i < SCREFC_SLOT_COUNT; ++i) {
    // Twenty different pairs are needed, since a repeated pair would give -2. Index 14 is kind 15
    // with sub 0, index 15 is kind 1 with sub 1, and index 19 is kind 5 with sub 1.
    ASSERT_EQ(generator.CreateSub(1 + i % 15, i / 15), i);
  }
  // Sub 2 makes this a new pair, so the answer is -1 for full slots and not -2 for a duplicate.
  EXPECT_EQ(generator.CreateSub(SCREFC_FOCUS, 2), -1);
  // The manager was full after sixteen: the last four slots hold no effect.
  EXPECT_NE(generator.GetEffectSub(1, 0), nullptr);
  // Slot 19 was handed out although the manager had no room. A valid slot number therefore does
  // not prove that an effect exists, and callers have to check the pointer.
  EXPECT_EQ(generator.GetEffectSub(5, 1), nullptr);
}

TEST_F(ScrEfcGeneratorTest, ReleaseAllEndsBothSubNumbers) {
  generator.Create(SCREFC_HEAT_HAZE);
  generator.CreateSub(SCREFC_HEAT_HAZE, 1);
  generator.CreateSub(SCREFC_RANDOM_NOISE, 1);
  // The pointers are taken first because ReleaseAll clears the slots through which the effects are
  // found.
  SScrEfc* haze0 = generator.GetEffectSub(SCREFC_HEAT_HAZE, 0);
  SScrEfc* haze1 = generator.GetEffectSub(SCREFC_HEAT_HAZE, 1);
  SScrEfc* noise1 = generator.GetEffectSub(SCREFC_RANDOM_NOISE, 1);
  generator.ReleaseAll();
  EXPECT_TRUE(Ending(haze0));
  EXPECT_TRUE(Ending(haze1));
  EXPECT_TRUE(Ending(noise1));
  for (int s = 0; s < SCREFC_SLOT_COUNT; ++s) {
    EXPECT_EQ(generator.GetSlotKind(s), -1);
  }
}

TEST_F(ScrEfcGeneratorTest, InitEndsEveryEffectOfTheManager) {
  // This effect is made directly in the manager and has no slot, which shows that Init reaches
  // beyond the generator's own slots.
  SScrEfc* other = gScrEfcMgr.Create(SCREFC_EDGE_DETECT);
  generator.Create(SCREFC_FOCUS);
  generator.Init();
  EXPECT_TRUE(Ending(other));
  EXPECT_EQ(generator.Search(SCREFC_FOCUS), 0xFFFF);
  EXPECT_FALSE(generator.HasData());
}

TEST_F(ScrEfcGeneratorTest, RecordsAreCopiedIntoTheEffect) {
  generator.Create(SCREFC_DEPTH_FIELD);
  generator.Create(SCREFC_FOCUS);
  generator.Create(SCREFC_COLOR_CORRECTION);
  generator.Create(SCREFC_LIGHT_GLARE);

  // Power 0 is stored as 1, in the caller's record too.
  SScrEfcDepthFieldRecord depth{500.0f, 800.0f, 0x00112233, 0, 3, {}};
  // The last argument decides whether a missing effect is reported. The record is not const,
  // because SetParam writes corrected values back into it.
  EXPECT_EQ(generator.SetParam(SCREFC_DEPTH_FIELD, &depth, 1), 0);
  const SScrEfc* d = generator.GetEffect(SCREFC_DEPTH_FIELD);
  EXPECT_EQ(d->param.depthField.Power, 1);
  EXPECT_EQ(depth.Power, 1);
  EXPECT_EQ(d->param.depthField.StartZ, 500.0f);
  EXPECT_EQ(d->param.depthField.EndZ, 800.0f);
  EXPECT_EQ(d->param.depthField.Color, 0x00112233u);
  EXPECT_EQ(d->group, 3);

  // Detail above 1 is stored as 0, in the caller's record too.
  SScrEfcFocusRecord focus{2000.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0x80FFFFFF, 2, 0.25f, 5, 1, {}};
  EXPECT_EQ(generator.SetParam(SCREFC_FOCUS, &focus, 1), 0);
  const SScrEfcFocus& f = generator.GetEffect(SCREFC_FOCUS)->param.focus;
  EXPECT_EQ(f.Detail, 0u);
  EXPECT_EQ(focus.Detail, 0u);
  EXPECT_EQ(f.Distance, 2000.0f);
  EXPECT_EQ(f.InEndZ, 4.0f);
  EXPECT_EQ(f.Range, 0.25f);
  focus.Detail = 1;
  generator.SetParam(SCREFC_FOCUS, &focus, 1);
  // The reference f points into the live effect, so the second SetParam shows through it without a
  // new lookup.
  EXPECT_EQ(f.Detail, 1u);

  SScrEfcColorCorrectionRecord correction{};
  correction.Type = 2;
  correction.ObjectId[3] = 9;
  correction.Color[0] = 0x80102030;
  correction.Color[1] = 0x80405060;
  correction.Alpha[0] = 10;
  correction.Alpha[1] = 20;
  correction.OtType = 5;
  generator.SetParam(SCREFC_COLOR_CORRECTION, &correction, 1);
  const SScrEfc* c = generator.GetEffect(SCREFC_COLOR_CORRECTION);
  EXPECT_EQ(c->param.colorCorrection.Type, 2);
  EXPECT_EQ(c->param.colorCorrection.ObjectId[3], 9);
  EXPECT_EQ(c->param.colorCorrection.color.value[1], 0x80405060u);
  EXPECT_EQ(c->param.colorCorrection.alpha.value[0], 10);
  EXPECT_EQ(c->group, 5);
  // The keys stay where creation put them.
  EXPECT_EQ(c->param.colorCorrection.color.key[1], 255);

  // A position is stored as given; its w keeps its value.
  SScrEfcLightGlareRecord glare{};
  glare.Pos[0] = 1.0f;
  glare.Pos[1] = 2.0f;
  glare.Pos[2] = 3.0f;
  glare.Cover[1] = 77;
  generator.SetParam(SCREFC_LIGHT_GLARE, &glare, 1);
  const SScrEfcLightGlare& g = generator.GetEffect(SCREFC_LIGHT_GLARE)->param.lightGlare;
  EXPECT_EQ(g.Pos[2], 3.0f);
  // The 1 comes from the effect's creation, as the test sets only x, y and z.
  EXPECT_EQ(g.Pos[3], 1.0f);
  EXPECT_EQ(g.cover.value[1], 77);
}

TEST_F(ScrEfcGeneratorTest, SetParamReportsAMissingEffectAndRefusesAGroupBeyondFive) {
  AssertRecorder reports;
  SScrEfcHeatHazeRecord haze{};
  // With 0 as the last argument a missing effect still gives -1 but makes no report, which suits a
  // caller that does not know whether the effect exists.
  EXPECT_EQ(generator.SetParam(SCREFC_HEAT_HAZE, &haze, 0), -1);
  EXPECT_EQ(reports.Count(), 0u);
  EXPECT_EQ(generator.SetParam(SCREFC_HEAT_HAZE, &haze, 1), -1);
  ASSERT_EQ(reports.Count(), 1u);
  EXPECT_EQ(reports.reports[0].expr, "pHeatHaze");
  EXPECT_EQ(reports.reports[0].file, "high/CScrEfcGenerator");

  reports.Clear();
  // These kinds take no record here: the call makes a report yet returns 0, so 0 alone does not
  // mean that parameters were stored.
  EXPECT_EQ(generator.SetParam(SCREFC_LIGHT_SCATTERING, &haze, 1), 0);
  EXPECT_EQ(generator.SetParam(0, &haze, 1), 0);
  ASSERT_EQ(reports.Count(), 2u);
  EXPECT_EQ(reports.reports[0].expr, "false");

  // OtType 6 would index past the six group lists: the group stays, the rest is taken.
  reports.Clear();
  generator.Create(SCREFC_HEAT_HAZE);
  // The group is first set to 2, so that keeping it can be told apart from falling back to the
  // default of 0.
  haze.OtType = 2;
  haze.SpeedH = 3;
  generator.SetParam(SCREFC_HEAT_HAZE, &haze, 1);
  haze.OtType = 6;
  haze.SpeedH = 5;
  EXPECT_EQ(generator.SetParam(SCREFC_HEAT_HAZE, &haze, 1), 0);
  const SScrEfc* effect = generator.GetEffect(SCREFC_HEAT_HAZE);
  EXPECT_EQ(effect->group, 2);
  EXPECT_EQ(effect->param.heatHaze.SpeedH, 5);
  EXPECT_EQ(reports.Count(), 1u);
}

// An amplitude beyond 65,536 (a shift of more than 32,000 pixels) is taken as that bound, with a
// report; the grid is then built and drawn on every frame without overflowing its coordinates.
TEST_F(ScrEfcGeneratorTest, AHeatHazeAmplitudeIsBoundWhereTheRecordIsRead) {
  const struct {
    int32_t given;
    int32_t kept;
    bool reported;
  } cases[] = {
      {INT32_MIN, -0x10000, true}, {INT32_MAX, 0x10000, true}, {0x10001, 0x10000, true},
      {-0x10000, -0x10000, false}, {0x10000, 0x10000, false},  {-300, -300, false},
  };
  for (const auto& c : cases) {
    generator.Create(SCREFC_HEAT_HAZE);
    SScrEfcHeatHazeRecord haze{};
    haze.EndZ = 1000.0f;
    haze.AmplitudeH = c.given;
    haze.AmplitudeV = c.given;
    haze.SpeedH = 16;
    haze.SpeedV = 8;
    haze.DetailH = 4;
    haze.DetailV = 3;
    AssertRecorder reports;
    EXPECT_EQ(generator.SetParam(SCREFC_HEAT_HAZE, &haze, 1), 0);
    const SScrEfcHeatHaze& p = generator.GetEffect(SCREFC_HEAT_HAZE)->param.heatHaze;
    EXPECT_EQ(p.AmplitudeH, c.kept) << c.given;
    EXPECT_EQ(p.AmplitudeV, c.kept) << c.given;
    // Both amplitudes are out of range in a reported case, and each one makes its own report.
    EXPECT_EQ(reports.Count(), c.reported ? 2u : 0u) << c.given;
    for (int frame = 0; frame < 3; ++frame) env.Frame();
    // The slot has to be free before the next case, or its Create would give -2 and the old effect
    // would stay in use. The extra frame runs with the effect already marked as ending.
    generator.ReleaseAll();
    env.Frame();
  }
}

TEST_F(ScrEfcGeneratorTest, EveryKindHasItsDefaults) {
  struct Kind {
    int kind;
    uint8_t priority;
    uint16_t words;
    bool depth;
  };
  // The columns are the kind, its priority, the size of its parameter block in 32-bit words and
  // whether it needs the depth buffer. Kind 16 has no parameters at all.
  const Kind kinds[] = {
      {1, 255, 5, false},  {2, 40, 4, false},  {3, 45, 16, true},  {4, 32, 33, true},   {5, 80, 63, false},
      {6, 0, 27, false},   {7, 0, 49, false},  {8, 0, 44, false},  {9, 0, 44, false},   {10, 30, 55, false},
      {11, 60, 19, true},  {12, 255, 29, false}, {13, 61, 72, false}, {14, 0, 36, false}, {15, 0, 14, false},
      {16, 0, 0, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    // Starting from an empty manager keeps the loop clear of its limit of sixteen effects.
    gScrEfcMgr.Init();
    const SScrEfc* e = gScrEfcMgr.Create(k.kind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->priority, k.priority);
    EXPECT_EQ(e->words, k.words);
    EXPECT_EQ((e->flags & SCREFC_NEEDS_DEPTH) != 0, k.depth);
    EXPECT_EQ(e->group, 0);
    EXPECT_EQ(e->active, 1);
  }

  // The parameter words, in order, as the change check sees them.
  const auto words = [](int kind) {
    gScrEfcMgr.Init();
    const SScrEfc* e = gScrEfcMgr.Create(kind);
    // The words are copied out, so the list does not depend on the effect once the next call runs
    // Init again.
    return std::vector<uint32_t>(e->param.words, e->param.words + e->words);
  };
  EXPECT_EQ(words(1), (std::vector<uint32_t>{0x40808080, 0, 0, 0, 0}));
  EXPECT_EQ(words(2), (std::vector<uint32_t>{Bits(1000.0f), Bits(1100.0f), 3, 0x80808080}));
  EXPECT_EQ(words(3), (std::vector<uint32_t>{0, Bits(500.0f), Bits(1000.0f), Bits(0.5f), 16, 6, 0x40808080, Bits(500.0f),
                                             Bits(1000.0f), Bits(1000.0f), 0, 0, 0, 0, 0, 0}));
  // Curves: 16 values, 16 key bytes, the count.
  std::vector<uint32_t> fog(33, 0);
  fog[0] = Bits(1000.0f);
  fog[1] = Bits(1500.0f);
  fog[2] = 0x80FF4040;
  fog[3] = 0x80FFFFFF;
  fog[18] = 0xFF00;  // keys 0, 255
  fog[22] = 2;
  fog[23] = 0x4000;  // alphas 0, 64
  fog[27] = 0xFF00;
  fog[31] = 2;
  EXPECT_EQ(words(4), fog);

  gScrEfcMgr.Init();
  // The references from here on stay in use side by side, so the manager is not initialised again
  // until all of them have been checked.
  const SScrEfcColorCorrection& cc = gScrEfcMgr.Create(5)->param.colorCorrection;
  EXPECT_EQ(cc.color.value[0], 0x80000000u);
  EXPECT_EQ(cc.color.value[1], 0x80FFFFFFu);
  EXPECT_EQ(cc.alpha.value[0], 64);
  EXPECT_EQ(cc.alpha.value[1], 64);
  EXPECT_EQ(cc.ObjectId[0], 1);
  // The whole block is 63 words or 252 bytes, so the 128 ids can only be single bytes.
  EXPECT_EQ(cc.ObjectId[127], 1);

  // The light glare starts 500 ahead of the camera (here at the origin, looking along +z).
  const SScrEfcLightGlare& lg = gScrEfcMgr.Create(6)->param.lightGlare;
  EXPECT_FLOAT_EQ(lg.Pos[2], 500.0f);
  EXPECT_EQ(lg.Pos[3], 1.0f);
  EXPECT_EQ(lg.ColorIn, 0x80F02040u);
  EXPECT_EQ(lg.Scale, 100.0f);
  EXPECT_EQ(lg.cover.value[1], 128);
  EXPECT_EQ(lg.Detail, 16);
  EXPECT_EQ(lg.CoverScale, 48);
  EXPECT_EQ(lg.Fluctuate, 0.5f);
  EXPECT_EQ(lg.Speed, 0.5f);
  EXPECT_EQ(lg.Shape1, 0.1f);
  EXPECT_EQ(lg.Shape2, 0.2f);
  EXPECT_EQ(lg.unread, 1.0f);
  EXPECT_EQ(lg.phase, 0.0f);

  const SScrEfcStarGlare& sg = gScrEfcMgr.Create(7)->param.starGlare;
  EXPECT_EQ(sg.Color, 0x80808080u);
  EXPECT_EQ(sg.alpha.value[1], 64);
  EXPECT_EQ(sg.DirNum, 4);
  EXPECT_EQ(sg.Scale, 16);
  EXPECT_EQ(sg.Feedback, 5);
  EXPECT_EQ(sg.Attenuate, 0.9f);
  EXPECT_EQ(sg.unread, 255);
  EXPECT_EQ(sg.ObjectId[126], 0);
  EXPECT_EQ(sg.ObjectId[127], 128);

  // Kinds 8 and 9 share one parameter layout and differ only in their default values.
  const SScrEfcBloom& glare = gScrEfcMgr.Create(8)->param.bloom;
  const SScrEfcBloom& glow = gScrEfcMgr.Create(9)->param.bloom;
  EXPECT_EQ(glare.Color, 0x80404040u);
  EXPECT_EQ(glare.alpha.value[1], 64);
  EXPECT_EQ(glare.Feedback, 3);
  EXPECT_EQ(glow.Color, 0x80808080u);
  EXPECT_EQ(glow.alpha.value[1], 128);
  EXPECT_EQ(glow.Feedback, 6);

  const SScrEfcDirectionalGlow& dg = gScrEfcMgr.Create(10)->param.directionalGlow;
  EXPECT_EQ(dg.Pitch, 90);
  EXPECT_EQ(dg.Head, 45);
  EXPECT_EQ(dg.unreadColor0, 0x00A0A0A0u);
  EXPECT_EQ(dg.Color, 0x60808080u);
  EXPECT_EQ(dg.Feedback, 8);
  EXPECT_EQ(dg.Detail, 1);
  EXPECT_EQ(dg.Length, 100);
  EXPECT_EQ(dg.Diffuse, 128);
  EXPECT_EQ(dg.Ambient, 32);
  EXPECT_EQ(dg.alpha.value[1], 128);

  // The earlier references must not be read after this Init.
  gScrEfcMgr.Init();
  const SScrEfcHeatHaze& hh = gScrEfcMgr.Create(11)->param.heatHaze;
  EXPECT_EQ(hh.AmplitudeH, 32);
  EXPECT_EQ(hh.AmplitudeV, 16);
  EXPECT_EQ(hh.SpeedH, 16);
  EXPECT_EQ(hh.SpeedV, 8);
  EXPECT_EQ(hh.Color, 0x40808080u);
  EXPECT_EQ(hh.EndZ, 1200.0f);
  EXPECT_EQ(hh.depth.value[1], 128);
  EXPECT_EQ(hh.DetailH, 4);
  EXPECT_EQ(hh.DetailV, 3);

  const SScrEfcRandomNoise& rn = gScrEfcMgr.Create(12)->param.randomNoise;
  EXPECT_EQ(rn.Wait, 1);
  EXPECT_EQ(rn.Modulate, 0x10808080u);
  EXPECT_EQ(rn.ScaleX, 100);
  EXPECT_EQ(rn.ScaleY, 100);
  EXPECT_EQ(rn.color.value[1], 0x80FFFFFFu);
  EXPECT_EQ(rn.Shuffle, 4);

  const SScrEfcProceduralMist& pm = gScrEfcMgr.Create(13)->param.proceduralMist;
  EXPECT_EQ(pm.alpha.value[1], 128);
  EXPECT_EQ(pm.object[0], 1);
  EXPECT_EQ(pm.Octaves, 4);
  EXPECT_EQ(pm.FreqH, 0.25f);
  EXPECT_EQ(pm.FreqV, 0.5f);
  EXPECT_EQ(pm.Velocity, 1.0f);
  EXPECT_EQ(pm.Zoom, 1.0f);
  EXPECT_EQ(pm.WindPower, 0.2f);
  EXPECT_EQ(pm.f1, 0.0f);
  EXPECT_EQ(pm.f2, 0.5f);

  const SScrEfcEdgeDetect& ed = gScrEfcMgr.Create(14)->param.edgeDetect;
  EXPECT_EQ(ed.ThickH, 1);
  EXPECT_EQ(ed.ThickV, 1);
  EXPECT_EQ(ed.Color, 0x80000000u);
  EXPECT_EQ(ed.ObjectId[127], 128);

  const SScrEfcEdgeAntialias& ea = gScrEfcMgr.Create(15)->param.edgeAntialias;
  EXPECT_EQ(ea.Alpha, 0xA0000000u);
  EXPECT_EQ(ea.level.value[1], 255);
  EXPECT_EQ(ea.level.count, 2);
}

// ---- Set data ----

formats::ScreenEffectEntry DepthEntry(float start, int32_t power, uint8_t group = 0) {
  return {SCREFC_DEPTH_FIELD, formats::RecordBytes(SScrEfcDepthFieldRecord{start, start + 100.0f, 0x80808080, power, group, {}})};
}

formats::ScreenEffectEntry NoiseEntry(int32_t wait) {
  SScrEfcRandomNoiseRecord record{};
  record.ScaleX = 50;
  record.ScaleY = 50;
  record.Wait = wait;
  return {SCREFC_RANDOM_NOISE, formats::RecordBytes(record)};
}

TEST_F(ScrEfcGeneratorTest, SetsAreAppliedFromSetData) {
  // Set 0 gives a Power of 0 on purpose, to show that the correction also reaches records that
  // come from set data.
  std::vector<uint8_t> data = formats::WriteScreenEffectSets({
      {1, {DepthEntry(500.0f, 0, 1), NoiseEntry(3)}},
      {1, {DepthEntry(700.0f, 2)}},
  });
  ASSERT_TRUE(generator.SetData(data.data(), static_cast<uint32_t>(data.size())));
  EXPECT_EQ(generator.GetSetCount(), 2);
  EXPECT_EQ(generator.GetDataVersion(), 1);
  EXPECT_EQ(generator.GetSetEntryCount(0), 2);
  EXPECT_EQ(generator.GetSetEntryKind(0, 1), SCREFC_RANDOM_NOISE);
  // Set 0 has entries 0 and 1, so index 2 is the first one past its end: the kind comes back as -2
  // and the record as null.
  EXPECT_EQ(generator.GetSetEntryKind(0, 2), -2);
  EXPECT_EQ(generator.GetSetEntryParam(0, 2), nullptr);

  // A kind that exists keeps its effect and takes the set's parameters.
  generator.Create(SCREFC_DEPTH_FIELD);
  SScrEfc* single = generator.GetEffect(SCREFC_DEPTH_FIELD);
  EXPECT_EQ(generator.SetEffectSet(0), 0);
  EXPECT_EQ(generator.GetEffect(SCREFC_DEPTH_FIELD), single);
  EXPECT_EQ(single->param.depthField.StartZ, 500.0f);
  EXPECT_EQ(single->group, 1);
  EXPECT_EQ(generator.GetEffect(SCREFC_RANDOM_NOISE)->param.randomNoise.Wait, 3);
  EXPECT_EQ(generator.GetCurrentSet(), 0);
  EXPECT_EQ(generator.GetCurrentSetEntryCount(), 2);
  // The record in the set data took the Power of 1.
  EXPECT_EQ(ReadI32LE(static_cast<uint8_t*>(generator.GetSetEntryParam(0, 0)) + 12), 1);

  // The next set ends what this one created, not the effect that was there before it.
  SScrEfc* noise = generator.GetEffect(SCREFC_RANDOM_NOISE);
  EXPECT_EQ(generator.SetEffectSet(1), 0);
  EXPECT_EQ(generator.GetEffect(SCREFC_RANDOM_NOISE), nullptr);
  EXPECT_TRUE(Ending(noise));
  // Set 0 found this effect already there and only changed its parameters. It is not counted among
  // the effects the set created, so changing sets leaves it alive.
  EXPECT_EQ(generator.GetEffect(SCREFC_DEPTH_FIELD), single);
  EXPECT_EQ(single->param.depthField.StartZ, 700.0f);
  EXPECT_EQ(generator.GetCurrentSet(), 1);
  EXPECT_EQ(generator.GetCurrentSetEntryCount(), 1);
}

TEST_F(ScrEfcGeneratorTest, TheNextSetEndsTheEffectsOfTheLastWhereverTheirSlotsLie) {
  std::vector<uint8_t> data = formats::WriteScreenEffectSets({
      {1, {NoiseEntry(1)}},
      {1, {DepthEntry(700.0f, 2)}},
  });
  // Loading only stores and checks the data; no effect is made until SetEffectSet is called.
  ASSERT_TRUE(generator.SetData(data.data(), static_cast<uint32_t>(data.size())));
  // Slots 0 to 4 are taken by single effects, so the set's noise lands in slot 5.
  for (int kind = 1; kind <= 5; ++kind) generator.Create(kind);
  ASSERT_EQ(generator.SetEffectSet(0), 0);
  ASSERT_EQ(generator.Search(SCREFC_RANDOM_NOISE), 5);
  SScrEfc* noise = generator.GetEffect(SCREFC_RANDOM_NOISE);
  // Set 0 has one entry, so ending slots by counting up from 0 would hit the single effect in slot
  // 0 and leave the noise alive in slot 5. The effects have to be remembered by what the set
  // created.
  ASSERT_EQ(generator.SetEffectSet(1), 0);
  EXPECT_EQ(generator.Search(SCREFC_RANDOM_NOISE), 0xFFFF);
  EXPECT_TRUE(Ending(noise));
  // The single effects stay.
  EXPECT_EQ(generator.Search(SCREFC_FOCUS), 2);
}

TEST_F(ScrEfcGeneratorTest, BadSetDataIsRefused) {
  AssertRecorder reports;
  EXPECT_FALSE(generator.SetData(nullptr, 0));
  // Set 0 of version 0.
  std::vector<uint8_t> old = formats::WriteScreenEffectSets({{0, {DepthEntry(500.0f, 1)}}});
  EXPECT_FALSE(generator.SetData(old.data(), static_cast<uint32_t>(old.size())));
  EXPECT_FALSE(generator.HasData());
  // 255 is the version given while no data is loaded.
  EXPECT_EQ(generator.GetDataVersion(), 255);
  EXPECT_EQ(generator.SetEffectSet(0), -1);
  // Set 0 absent.
  std::vector<uint8_t> none = formats::WriteScreenEffectSets({{1, {}, true}, {1, {DepthEntry(500.0f, 1)}}});
  EXPECT_FALSE(generator.SetData(none.data(), static_cast<uint32_t>(none.size())));

  std::vector<uint8_t> data = formats::WriteScreenEffectSets({
      {1, {DepthEntry(500.0f, 1)}},
      {1, {{SCREFC_DEPTH_FIELD, {}}}},
      {1, {}, true},
  });
  // A set without a record and an absent set do not stop the load as long as set 0 is usable. They
  // are refused only when they are applied.
  ASSERT_TRUE(generator.SetData(data.data(), static_cast<uint32_t>(data.size())));
  // The refused loads above may have left reports, so the count starts afresh.
  reports.Clear();
  EXPECT_EQ(generator.SetEffectSet(-1), -2);
  EXPECT_EQ(generator.SetEffectSet(-2), -2);
  EXPECT_EQ(reports.Count(), 2u);
  // The codes differ: -2 is an index outside the sets, here 0 to 2, and -1 is a set that exists in
  // the table but cannot be used.
  EXPECT_EQ(generator.SetEffectSet(3), -2);
  EXPECT_EQ(generator.GetSetEntryCount(-1), -1);
  EXPECT_EQ(generator.GetSetEntryCount(2), -1);
  EXPECT_EQ(generator.SetEffectSet(2), -1);
  // A missing record stops the set; current set and count keep their values.
  ASSERT_EQ(generator.SetEffectSet(0), 0);
  // The entry of set 1 has a kind but no record bytes.
  EXPECT_EQ(generator.SetEffectSet(1), -1);
  EXPECT_EQ(generator.GetCurrentSet(), 0);
  EXPECT_EQ(generator.GetCurrentSetEntryCount(), 1);

  // More than twenty entries.
  std::vector<formats::ScreenEffectEntry> many(21, DepthEntry(500.0f, 1));
  std::vector<uint8_t> big = formats::WriteScreenEffectSets({{1, many}});
  ASSERT_TRUE(generator.SetData(big.data(), static_cast<uint32_t>(big.size())));
  reports.Clear();
  EXPECT_EQ(generator.GetSetEntryCount(0), -1);
  EXPECT_EQ(generator.SetEffectSet(0), -1);
  EXPECT_GE(reports.Count(), 1u);
  // A negative count.
  WriteU16LE(big.data() + ReadU32LE(big.data() + 8) + 4, 0xFFFF);
  EXPECT_EQ(generator.SetEffectSet(0), -1);
}

TEST_F(ScrEfcGeneratorTest, SetDataCutAtAnyOffsetIsRefusedWithoutReadingPastIt) {
  const std::vector<uint8_t> full = formats::WriteScreenEffectSets({
      {1, {DepthEntry(500.0f, 2), NoiseEntry(1)}},
      {1, {DepthEntry(800.0f, 3)}},
  });
  AssertRecorder reports;
  for (size_t size = 0; size < full.size(); ++size) {
    SCOPED_TRACE(size);
    // Both are reset for each size, so that no effect or current set from the last cut can affect
    // the result. The buffer of that cut has been freed by now.
    generator.Init();
    gScrEfcMgr.Init();
    // Exactly `size` bytes of the heap: reading past them trips the address sanitizer.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[size]);
    std::memcpy(cut.get(), full.data(), size);
    // Refusal at load is one correct outcome. A cut that still loads has to fail later, when a set
    // that lost bytes is applied.
    if (!generator.SetData(cut.get(), static_cast<uint32_t>(size))) {
      continue;
    }
    // Set 1 ends at the end of the data: every cut that keeps set 0 whole loses some of set 1.
    const int first = generator.SetEffectSet(0);
    const int second = generator.SetEffectSet(1);
    EXPECT_TRUE(first != 0 || second != 0);
  }
  generator.Init();
  gScrEfcMgr.Init();
  // SetData takes a pointer it may write through, so the const original is copied. The uncut data
  // must work, or the loop would also pass with a loader that refuses everything.
  std::vector<uint8_t> whole = full;
  ASSERT_TRUE(generator.SetData(whole.data(), static_cast<uint32_t>(whole.size())));
  EXPECT_EQ(generator.SetEffectSet(0), 0);
  EXPECT_EQ(generator.SetEffectSet(1), 0);
}

}  // namespace
