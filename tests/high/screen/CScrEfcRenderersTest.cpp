// The renderers and per-frame steps of the fifteen kinds, seen through their packets.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "high/work/CMtRandom.h"
#include "high/screen/CScrEfcMgr.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/ScreenEffectEnv.h"

namespace {

class ScrEfcRenderersTest : public ::testing::Test {
 protected:
  rigs::ScreenEffectEnv env;

  std::vector<rigs::RegWrite> Writes(const SScrEfc* effect) { return rigs::ScreenEffectEnv::PacketWrites(effect); }

  // The packet's bytes on the current buffer index.
  std::vector<uint8_t> Bytes(const SScrEfc* effect) {
    const int b = env.BufferIndex();
    const SScrEfcPacket* p = effect->packet;
    return std::vector<uint8_t>(p->data[b], p->data[b] + p->size[b] * 16);
  }
};

float S(uint64_t st) { return std::bit_cast<float>(static_cast<uint32_t>(st)); }
float T(uint64_t st) { return std::bit_cast<float>(static_cast<uint32_t>(st >> 32)); }
int X(uint64_t xyz) { return static_cast<int>(xyz & 0xFFFF); }
int Y(uint64_t xyz) { return static_cast<int>((xyz >> 16) & 0xFFFF); }
uint32_t Z(uint64_t xyz) { return static_cast<uint32_t>(xyz >> 32); }

// The depths of the sprites, each run of equal depths once.
std::vector<uint32_t> DepthRuns(const std::vector<rigs::RegWrite>& writes) {
  std::vector<uint32_t> runs;
  for (uint64_t xyz : rigs::Values(writes, GS_XYZ2)) {
    if (runs.empty() || runs.back() != Z(xyz)) runs.push_back(Z(xyz));
  }
  return runs;
}

// The entries of an uploaded table, back in entry order.
std::vector<uint32_t> Table(const rigs::RegWrite& image) {
  std::vector<uint32_t> entries(SCREFC_CLUT_ENTRIES);
  for (uint32_t q = 0; q < 64; ++q) {
    const uint32_t source = (q & ~6u) | ((q & 2u) << 1) | ((q & 4u) >> 1);
    for (uint32_t k = 0; k < 4; ++k) entries[source * 4 + k] = ReadU32LE(image.at + q * 16 + k * 4);
  }
  return entries;
}

std::vector<rigs::RegWrite> Images(const std::vector<rigs::RegWrite>& writes) {
  std::vector<rigs::RegWrite> images;
  for (const rigs::RegWrite& w : writes) {
    if (w.reg == rigs::IMAGE_DATA) images.push_back(w);
  }
  return images;
}

TEST_F(ScrEfcRenderersTest, AntiFlickerStretchesThePictureBySlides) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
  env.Frame();
  // No slides: a plain copy with nearest sampling, in 32-pixel strips.
  std::vector<rigs::RegWrite> writes = Writes(effect);
  EXPECT_EQ(rigs::Values(writes, GS_TEX1_1), (std::vector<uint64_t>{0}));
  EXPECT_EQ(rigs::Values(writes, GS_UV).size(), 2u * 512 / 32);
  EXPECT_EQ(rigs::Values(writes, GS_TEST_1), (std::vector<uint64_t>{0x30000}));
  EXPECT_EQ(rigs::Values(writes, GS_ALPHA_1), (std::vector<uint64_t>{0x44}));

  // SlideL 2000 starts the texture at -2000 x 0.00025 = -0.5, bilinear.
  effect->param.antiFlicker.SlideL = 2000;
  effect->param.antiFlicker.SlideB = 400;
  env.Frame();
  writes = Writes(effect);
  const std::vector<uint64_t> st = rigs::Values(writes, GS_ST);
  ASSERT_EQ(st.size(), 2u * 512 / 32);
  EXPECT_FLOAT_EQ(S(st.front()), -0.5f);
  EXPECT_FLOAT_EQ(T(st.front()), 0.0f);
  EXPECT_FLOAT_EQ(S(st.back()), 1.0f);
  EXPECT_FLOAT_EQ(T(st.back()), 1.1f);
  EXPECT_EQ(rigs::Values(writes, GS_TEX1_1), (std::vector<uint64_t>{0x60}));

  // The far ends of the slides' range: -SlideL x 0.00025 with SlideL -2^31.
  effect->param.antiFlicker.SlideL = INT32_MIN;
  effect->param.antiFlicker.SlideR = INT32_MAX;
  env.Frame();
  const std::vector<uint64_t> far = rigs::Values(Writes(effect), GS_ST);
  ASSERT_FALSE(far.empty());
  EXPECT_FLOAT_EQ(S(far.front()), 536870.912f);
  EXPECT_FLOAT_EQ(S(far.back()), 1.0f - 536870.912f);
}

TEST_F(ScrEfcRenderersTest, DepthFieldStepsThroughBandsOfTheDistanceRange) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_DEPTH_FIELD);
  const auto depth = CScrEfcMgr::DepthOfDistance;
  struct Case {
    int power;
    std::vector<float> distances;  // d0, d1 of each step
  };
  // s = (EndZ - StartZ) / (2 x Power - 1); steps at StartZ + 2is and StartZ + (2i + 1)s.
  const Case cases[] = {
      {1, {1000.0f, 1100.0f}},
      {3, {1000.0f, 1020.0f, 1040.0f, 1060.0f, 1080.0f, 1100.0f}},
      // Power 0 is taken as 1.
      {0, {1000.0f, 1100.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    effect->param.depthField.Power = c.power;
    env.Frame();
    // The frame copy, then each step's two passes at its near and far depths.
    std::vector<uint32_t> expected{0};
    for (float d : c.distances) expected.push_back(depth(d));
    EXPECT_EQ(DepthRuns(Writes(effect)), expected);
  }
  EXPECT_EQ(effect->param.depthField.Power, 1);
}

TEST_F(ScrEfcRenderersTest, GradationFogWithoutADistanceRangeIsAtItsStartColourEverywhere) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_GRADATION_FOG);
  effect->param.gradationFog.StartZ = 1200.0f;
  effect->param.gradationFog.EndZ = 1200.0f;
  env.Frame();
  const std::vector<rigs::RegWrite> images = Images(Writes(effect));
  ASSERT_EQ(images.size(), 1u);
  // Every entry at position 0: MinColor's red, green and blue with MinAlpha.
  EXPECT_EQ(Table(images[0]), std::vector<uint32_t>(SCREFC_CLUT_ENTRIES, 0x00FF4040u));

  // Type 3 moves the three channels one pass each.
  effect->param.gradationFog.Type = 3;
  env.Frame();
  EXPECT_EQ(Images(Writes(effect)).size(), 3u);
}

TEST_F(ScrEfcRenderersTest, ColorCorrectionDefaultsGiveTwentyNineAtAlphaSixtyFour) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_COLOR_CORRECTION);
  env.Frame();
  const std::vector<rigs::RegWrite> images = Images(Writes(effect));
  ASSERT_EQ(images.size(), 2u);
  // The object mask: every object of the default table has weight 1, so none is masked.
  EXPECT_EQ(Table(images[0]), std::vector<uint32_t>(SCREFC_CLUT_ENTRIES, 0u));
  const std::vector<uint32_t> colours = Table(images[1]);
  EXPECT_EQ(colours[31], 0x401D1D1Du);
  EXPECT_EQ(colours[0], 0x40000000u);
  EXPECT_EQ(colours[255], 0x40FFFFFFu);
  const SScrEfcColorCorrection& p = effect->param.colorCorrection;
  EXPECT_EQ(CScrEfcMgr::EvalCurveColor(31, p.color.value, p.color.key, p.color.count, p.alpha.value, p.alpha.key,
                                       p.alpha.count),
            0x401D1D1Du);
}

TEST_F(ScrEfcRenderersTest, LightGlareFanFollowsTheSourceAndHidesBehindTheCamera) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_LIGHT_GLARE);
  SScrEfcLightGlare& p = effect->param.lightGlare;
  p.Speed = 0.0f;
  // 500 ahead, R = Scale x q = Scale / 500: 100 pixels.
  p.Scale = 50000.0f;
  env.Frame();
  std::vector<rigs::RegWrite> writes = Writes(effect);
  // After the fan's PRIM: the centre and Detail + 1 = 17 rim vertices.
  std::vector<uint64_t> fan;
  bool inFan = false;
  for (const rigs::RegWrite& w : writes) {
    if (w.reg == GS_PRIM) inFan = w.value == 0x15D;
    if (inFan && w.reg == GS_XYZ2) fan.push_back(w.value);
  }
  ASSERT_EQ(fan.size(), 18u);
  // The source lies on the view axis: the screen centre.
  EXPECT_EQ(X(fan[0]), 2048 * 16);
  EXPECT_EQ(Y(fan[0]), 2048 * 16);
  const auto radius = [&](int k) { return std::hypot(X(fan[k]) - X(fan[0]), Y(fan[k]) - Y(fan[0])); };
  EXPECT_GT(radius(1), 16.0);
  EXPECT_NEAR(radius(17), radius(1), 2.0);

  // Speed 0 keeps the outline from frame to frame.
  env.Frame();
  const std::vector<uint8_t> before = Bytes(effect);
  env.Frame();
  env.Frame();
  EXPECT_EQ(Bytes(effect), before);
  EXPECT_EQ(effect->flags & SCREFC_HIDDEN, 0);

  // Behind the camera: hidden, its packet not called.
  p.Pos[2] = -500.0f;
  env.Frame();
  EXPECT_NE(effect->flags & SCREFC_HIDDEN, 0);
  for (const rigs::ChainRun& run : rigs::WalkBucketChain()) {
    EXPECT_NE(run.address, GraphAddress(effect->packet->data[env.BufferIndex()]) + 16);
  }
  p.Pos[2] = 500.0f;
  env.Frame();
  EXPECT_EQ(effect->flags & SCREFC_HIDDEN, 0);
}

TEST_F(ScrEfcRenderersTest, ALightGlareOnTheEyePlaneIsHidden) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_LIGHT_GLARE);
  SScrEfcLightGlare& p = effect->param.lightGlare;
  p.Scale = 50000.0f;
  // w = 0 projects to no point (at the eye) or to infinity (beside it); a hair in front of the
  // eye plane and far to the side lands far outside the drawing space.
  const float places[][3] = {{0.0f, 0.0f, 0.0f}, {300.0f, -40.0f, 0.0f}, {-1.0e6f, 0.0f, 1.0e-3f}};
  for (const auto& place : places) {
    SCOPED_TRACE(place[0]);
    p.Pos[0] = place[0];
    p.Pos[1] = place[1];
    p.Pos[2] = place[2];
    env.Frame();
    EXPECT_NE(effect->flags & SCREFC_HIDDEN, 0);
    env.Frame();
    EXPECT_NE(effect->flags & SCREFC_HIDDEN, 0);
  }
  p.Pos[0] = p.Pos[1] = 0.0f;
  p.Pos[2] = 500.0f;
  env.Frame();
  EXPECT_EQ(effect->flags & SCREFC_HIDDEN, 0);
}

// The processor time the calling thread has used.
std::chrono::nanoseconds ThreadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST_F(ScrEfcRenderersTest, StarGlareCountsBeyondWhatAPacketHoldsAreCut) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_STAR_GLARE);
  SScrEfcStarGlare& p = effect->param.starGlare;
  // The streak passes add with a fixed weight below 128; the closing pass adds at 128.
  const auto streakPasses = [&] {
    int passes = 0;
    for (uint64_t alpha : rigs::Values(Writes(effect), GS_ALPHA_1)) passes += alpha >> 32 != 0x80 && (alpha & 0xFF) == 0x68;
    return passes;
  };
  p.DirNum = 4;
  p.Feedback = 5;
  env.Frame();
  EXPECT_EQ(streakPasses(), 4 * 5);

  // Two thousand million directions without a pass drew nothing and took seconds a frame; the
  // bound is wide for a frame that takes milliseconds. It counts this thread's processor time, not
  // the wall clock, so that a busy machine does not stretch it.
  struct Case {
    int32_t directions, feedback;
  };
  for (const Case c : {Case{2000000000, 0}, Case{INT32_MAX, -5}}) {
    SCOPED_TRACE(c.directions);
    p.DirNum = c.directions;
    p.Feedback = c.feedback;
    const std::chrono::nanoseconds start = ThreadProcessorTime();
    env.Frame();
    EXPECT_LT(ThreadProcessorTime() - start, std::chrono::seconds(5));
    EXPECT_EQ(streakPasses(), 0);
  }
}

TEST_F(ScrEfcRenderersTest, DirectionalGlowStrengthFollowsTheCamera) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_DIRECTIONAL_GLOW);
  SScrEfcDirectionalGlow& p = effect->param.directionalGlow;
  p.Pitch = 0;
  p.Head = 0;
  p.Diffuse = 255;
  p.Ambient = 32;
  const auto strength = [&]() {
    const std::vector<uint64_t> alpha = rigs::Values(Writes(effect), GS_ALPHA_1);
    return static_cast<int>((alpha.back() >> 32) & 0xFF);
  };
  for (int i = 0; i < 4; ++i) env.Frame();
  // Facing the camera: 255 x 1 + 32, limited to 255.
  EXPECT_EQ(strength(), 255);

  // The camera turned round: the light points away from it, the strength is Ambient; the
  // cached packets take it through their patches.
  FMATRIX turned;
  Vu0UnitMatrix(&turned);
  Vu0RotMatrixY(&turned, &turned, VU0_PI);
  env.view.SetViewMatrix(&turned);
  const int built = static_cast<int>(rigs::LogLines().size());
  env.Frame();
  EXPECT_EQ(strength(), 32);
  EXPECT_EQ(static_cast<int>(rigs::LogLines().size()), built);
}

TEST_F(ScrEfcRenderersTest, HeatHazeGridStandsStillWithoutSpeed) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_HEAT_HAZE);
  SScrEfcHeatHaze& p = effect->param.heatHaze;
  p.SpeedH = 0;
  p.SpeedV = 0;
  env.Frame();
  // DetailH 4: 16-pixel cells (positions in 1/16 pixel), top and bottom vertex per column.
  std::vector<uint64_t> xyz;
  bool inStrip = false;
  for (const rigs::RegWrite& w : Writes(effect)) {
    if (w.reg == GS_PRIM) inStrip = (w.value & 7) == GS_PRIM_TRISTRIP;
    if (inStrip && w.reg == GS_XYZ2) xyz.push_back(w.value);
  }
  const int grid = static_cast<int>(xyz.size());
  EXPECT_EQ(grid, (256 / 8 + 2) * ((512 / 16 + 2) * 2 + 2));
  int firstTop = -1;
  for (int i = 0; i < grid; ++i) {
    if (X(xyz[i]) == (gGraphEnv.drawOriginX - 16) * 16) {
      firstTop = i;
      break;
    }
  }
  ASSERT_GE(firstTop, 0);
  EXPECT_EQ(X(xyz[firstTop + 2]) - X(xyz[firstTop]), 16 * 16);
  EXPECT_EQ(Y(xyz[firstTop + 1]) - Y(xyz[firstTop]), 8 * 16);

  env.Frame();
  env.Frame();
  const std::vector<uint8_t> still = Bytes(effect);
  env.Frame();
  env.Frame();
  EXPECT_EQ(Bytes(effect), still);

  // Moving, the per-frame step rewrites the grid.
  p.SpeedH = 16;
  env.Frame();
  env.Frame();
  const std::vector<uint8_t> moving = Bytes(effect);
  env.Frame();
  env.Frame();
  EXPECT_NE(Bytes(effect), moving);
}

TEST_F(ScrEfcRenderersTest, RandomNoiseReseedsTheGlobalGeneratorEveryFrame) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_RANDOM_NOISE);
  const SScrEfcRandomNoise& p = effect->param.randomNoise;
  // 64 x 32 tiles over 512 x 256.
  constexpr int TILES = 8 * 8;
  std::vector<uint32_t> seeds;
  for (int frame = 0; frame < 3; ++frame) {
    env.Frame();
    seeds.push_back(p.seed);
    // The frame left the generator where the tiles' draws from the seed end.
    CMtRandom expected;
    expected.SetSeed(p.seed);
    const uint32_t u = expected.GetU32() & 63;
    const uint32_t v = expected.GetU32() & 31;
    for (int i = 1; i < TILES * 2 - 1; ++i) expected.GetU32();
    EXPECT_EQ(gMtRandom.GetU32(), expected.GetU32());
    // The first tile's texture window.
    const std::vector<uint64_t> uv = rigs::Values(Writes(effect), GS_UV);
    ASSERT_EQ(uv.size(), 2u * TILES);
    EXPECT_EQ(uv[0], GsUv(u * 16 + 8, v * 16 + 8));
    EXPECT_EQ(uv[1], GsUv(u * 16 + 1033, v * 16 + 521));
  }
  // Wait 1 takes a new seed every frame.
  EXPECT_NE(seeds[0], seeds[1]);
  EXPECT_NE(seeds[1], seeds[2]);

  // Wait 0 keeps it: the grain stands still.
  effect->param.randomNoise.Wait = 0;
  env.Frame();
  const uint32_t seed = p.seed;
  env.Frame();
  env.Frame();
  EXPECT_EQ(p.seed, seed);
}

TEST_F(ScrEfcRenderersTest, MistScrollsWrapIntoTheUnitRange) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_PROCEDURAL_MIST);
  SScrEfcProceduralMist& p = effect->param.proceduralMist;
  // A wind of 1/3 across: su moves by -(1/3) x 0.0003 = -0.0001 at the build, which wraps to
  // 16383/16384 (-1.6384 truncated to -1, AND 0x3FFF).
  p.WindPitch = 90.0f;
  p.WindPower = 1.0f / 3.0f;
  gScrEfcMgr.BeginPacket(nullptr);
  gScrEfcMgr.RenderProceduralMist(effect);
  EXPECT_EQ(p.su, 16383.0f / 16384.0f);
  EXPECT_EQ(p.sv, 0.0f);
  gScrEfcMgr.EndPacket(false);
}

TEST_F(ScrEfcRenderersTest, MistStandsStillWithoutVelocityAndWindAndReseedsTheGenerator) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_PROCEDURAL_MIST);
  SScrEfcProceduralMist& p = effect->param.proceduralMist;
  p.Velocity = 0.0f;
  p.WindPower = 0.0f;
  p.Seed = 77;
  env.Frame();
  // The build drew the 64 x 32 noise image from Seed.
  CMtRandom expected;
  expected.SetSeed(77);
  for (int i = 0; i < 64 * 32; ++i) expected.GetU32();
  EXPECT_EQ(gMtRandom.GetU32(), expected.GetU32());
  for (int frame = 0; frame < 4; ++frame) {
    env.Frame();
    EXPECT_EQ(p.su, 0.0f);
    EXPECT_EQ(p.sv, 0.0f);
    EXPECT_EQ(p.f1, 0.0f);
    EXPECT_EQ(p.f2, 0.5f);
  }
}

TEST_F(ScrEfcRenderersTest, EdgeAntialiasModeTwoBlendsBlack) {
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_EDGE_ANTIALIASE);
  effect->param.edgeAntialias.Mode = 2;
  effect->param.edgeAntialias.Alpha = 0x40000000;
  env.Frame();
  const std::vector<uint64_t> colours = rigs::Values(Writes(effect), GS_RGBAQ);
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(static_cast<uint32_t>(colours.back()), 0x40000000u);
  effect->param.edgeAntialias.Mode = 0;
  env.Frame();
  EXPECT_EQ(static_cast<uint32_t>(rigs::Values(Writes(effect), GS_RGBAQ).back()), 0x40808080u);
}

TEST_F(ScrEfcRenderersTest, OutsizedParametersDropThePacketWithAReport) {
  struct Case {
    const char* name;
    int kind;
    void (*set)(SScrEfcParams&);
  };
  const Case cases[] = {
      {"light glare Detail", SCREFC_LIGHT_GLARE, [](SScrEfcParams& p) { p.lightGlare.Detail = 10000; }},
      {"star glare Feedback", SCREFC_STAR_GLARE, [](SScrEfcParams& p) { p.starGlare.Feedback = 10000; }},
      {"star glare DirNum", SCREFC_STAR_GLARE, [](SScrEfcParams& p) { p.starGlare.DirNum = 10000; }},
      {"bloom glare Feedback", SCREFC_BLOOM_GLARE, [](SScrEfcParams& p) { p.bloom.Feedback = 10000; }},
      {"bloom glow Feedback", SCREFC_BLOOM_GLOW, [](SScrEfcParams& p) { p.bloom.Feedback = 10000; }},
      {"directional glow Detail", SCREFC_DIRECTIONAL_GLOW, [](SScrEfcParams& p) { p.directionalGlow.Detail = 10000; }},
      {"directional glow Feedback", SCREFC_DIRECTIONAL_GLOW,
       [](SScrEfcParams& p) { p.directionalGlow.Feedback = 10000; }},
      {"heat haze DetailH", SCREFC_HEAT_HAZE, [](SScrEfcParams& p) { p.heatHaze.DetailH = 10000; }},
      {"heat haze DetailV", SCREFC_HEAT_HAZE, [](SScrEfcParams& p) { p.heatHaze.DetailV = -1; }},
      {"heat haze one-pixel cells", SCREFC_HEAT_HAZE, [](SScrEfcParams& p) { p.heatHaze.DetailH = 0; }},
      {"random noise ScaleX", SCREFC_RANDOM_NOISE, [](SScrEfcParams& p) { p.randomNoise.ScaleX = 0; }},
      {"random noise small tiles", SCREFC_RANDOM_NOISE, [](SScrEfcParams& p) { p.randomNoise.ScaleY = 2; }},
      {"mist Octaves", SCREFC_PROCEDURAL_MIST, [](SScrEfcParams& p) { p.proceduralMist.Octaves = 10000; }},
      {"mist Detail", SCREFC_PROCEDURAL_MIST, [](SScrEfcParams& p) { p.proceduralMist.Detail = 10000; }},
      {"focus Power", SCREFC_FOCUS, [](SScrEfcParams& p) { p.focus.Power = 10000; }},
      {"depth of field Power", SCREFC_DEPTH_FIELD, [](SScrEfcParams& p) { p.depthField.Power = 10000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gScrEfcMgr.Init();
    AssertRecorder reports;
    SScrEfc* effect = gScrEfcMgr.Create(c.kind);
    c.set(effect->param);
    env.Frame();
    env.Frame();
    EXPECT_TRUE(reports.From("high/CScrEfcMgr"));
    EXPECT_FALSE(gScrEfcMgr.IsReady(effect));
    const SScrEfcPacket* record = effect->packet;
    EXPECT_TRUE(record == nullptr || (record->data[0] == nullptr && record->data[1] == nullptr));
  }
}

}  // namespace
