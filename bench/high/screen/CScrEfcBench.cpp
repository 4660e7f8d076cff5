// The screen effects on a 640 x 480 device over the start-up draw environment (512 x 256):
// - ScrEfcBuild/k: building kind k's packet (its renderer and the hooks it feeds);
// - ScrEfcStep/k: kind k's per-frame step on its cached packet (patches and hooks);
// - ScrEfcManagerFrame/k: the manager's whole frame with kind k cached (0: no effect; 99: all
//   fifteen kinds), Gs_ frame memory reset after it;
// - ScrEfcFrame/k/r: the whole game-side frame (the manager's frame, then the Gs_ frame replaying
//   the passes the hooks queued), r = 0 with draws stopping before the rasteriser, 1 with it.
#include <benchmark/benchmark.h>

#include "bench/BenchEnv.h"
#include "game/core/GameMemory.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CView.h"
#include "high/work/HighStatics.h"
#include "low/EngineDma.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"

namespace {

constexpr int ALL_KINDS = 99;

using Renderer = void (CScrEfcMgr::*)(SScrEfc*);
constexpr Renderer RENDERERS[SCREFC_KIND_LAST + 1] = {
    nullptr,
    &CScrEfcMgr::RenderAntiFlicker,
    &CScrEfcMgr::RenderDepthField,
    &CScrEfcMgr::RenderFocus,
    &CScrEfcMgr::RenderGradationFog,
    &CScrEfcMgr::RenderColorCorrection,
    &CScrEfcMgr::RenderLightGlare,
    &CScrEfcMgr::RenderStarGlare,
    &CScrEfcMgr::RenderBloomGlare,
    &CScrEfcMgr::RenderBloomGlow,
    &CScrEfcMgr::RenderDirectionalGlow,
    &CScrEfcMgr::RenderHeatHaze,
    &CScrEfcMgr::RenderRandomNoise,
    &CScrEfcMgr::RenderProceduralMist,
    &CScrEfcMgr::RenderEdgeDetect,
    &CScrEfcMgr::RenderEdgeAntialias,
    nullptr,
};

Renderer StepOf(int kind) {
  switch (kind) {
    case SCREFC_FOCUS: return &CScrEfcMgr::UpdateFocus;
    case SCREFC_LIGHT_GLARE: return &CScrEfcMgr::UpdateLightGlare;
    case SCREFC_DIRECTIONAL_GLOW: return &CScrEfcMgr::UpdateDirectionalGlow;
    case SCREFC_HEAT_HAZE: return &CScrEfcMgr::UpdateHeatHaze;
    case SCREFC_RANDOM_NOISE: return &CScrEfcMgr::UpdateRandomNoise;
    case SCREFC_PROCEDURAL_MIST: return &CScrEfcMgr::UpdateProceduralMist;
    default: return nullptr;
  }
}

CView gBenchView;

// The device, the draw environment as the start-up leaves it, the game's memory, a view.
bool Start() {
  static bool started = false;
  static bool ok = false;
  if (started) return ok;
  started = true;
  HighInitStatics();
  if (bench::OpenDevice() == nullptr) return false;
  Gs_SetFrameMode(1);
  bench::StartDrawEnv();
  GraphCreatePackets();
  GameHeapInit();
  gVram.Init();
  GraphResetPasses();
  GraphResetOtLists();
  gBenchView.Init(0);
  FMATRIX camera;
  Vu0UnitMatrix(&camera);
  gBenchView.SetViewMatrix(&camera);
  CView::SetCurrent(&gBenchView);
  ok = true;
  return true;
}

void ManagerFrame() {
  gGraphEnv.bufferIndex ^= 1;
  cpSprReset();
  GraphResetOtLists();
  benchmark::DoNotOptimize(gScrEfcMgr.Render());
}

void ForgetFrameMemory() { Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr); }

// The effects of the case, cached on both buffer indices.
SScrEfc* Prepare(int kind) {
  gScrEfcMgr.Init();
  SScrEfc* effect = nullptr;
  if (kind == ALL_KINDS) {
    for (int k = 1; k <= SCREFC_RECORD_KIND_LAST; ++k) gScrEfcMgr.Create(k);
  } else if (kind != 0) {
    effect = gScrEfcMgr.Create(kind);
  }
  for (int i = 0; i < 4; ++i) {
    ManagerFrame();
    ForgetFrameMemory();
  }
  return effect;
}

void Scene(void*) {
  Gs_SetScreenPassStates(0);
  GsScreenRect r{0, 640, 0, 480, 0.0f, 0x80402010u, 0, 0, 1, 0, 1};
  Gs_DrawStaticVertexRect(&r);
}

void ScrEfcBuild(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  if (!Start()) return state.SkipWithError("no device");
  SScrEfc* effect = Prepare(kind);
  const int b = gGraphEnv.bufferIndex & 1;
  gScrEfcMgr.FreePacket(effect->packet, b);
  for (auto _ : state) {
    gScrEfcMgr.BeginPacket(effect->packet);
    (gScrEfcMgr.*RENDERERS[kind])(effect);
    gScrEfcMgr.EndPacket(false);
    gScrEfcMgr.FreePacket(effect->packet, b);
    ForgetFrameMemory();
  }
  gScrEfcMgr.Init();
}
BENCHMARK(ScrEfcBuild)->DenseRange(1, SCREFC_RECORD_KIND_LAST)->Unit(benchmark::kMicrosecond);

void ScrEfcStep(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  if (!Start()) return state.SkipWithError("no device");
  SScrEfc* effect = Prepare(kind);
  const Renderer step = StepOf(kind);
  for (auto _ : state) {
    gScrEfcMgr.ReopenPacket(effect->packet);
    (gScrEfcMgr.*step)(effect);
    gScrEfcMgr.ReopenPacket(nullptr);
    ForgetFrameMemory();
  }
  gScrEfcMgr.Init();
}
BENCHMARK(ScrEfcStep)->Arg(3)->Arg(6)->Arg(10)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMicrosecond);

void ScrEfcManagerFrame(benchmark::State& state) {
  if (!Start()) return state.SkipWithError("no device");
  Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ManagerFrame();
    ForgetFrameMemory();
  }
  gScrEfcMgr.Init();
}
BENCHMARK(ScrEfcManagerFrame)->DenseRange(0, SCREFC_RECORD_KIND_LAST)->Arg(ALL_KINDS)->Unit(benchmark::kMicrosecond);

void ScrEfcFrame(benchmark::State& state) {
  if (!Start()) return state.SkipWithError("no device");
  Gs_GetDevice()->SetRasterising(state.range(1) != 0);
  Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Gs_BeginFrame();
    Gs_AddLayerCallback(2, Scene, nullptr);
    ManagerFrame();
    Gs_RenderFrame();
  }
  gScrEfcMgr.Init();
  Gs_GetDevice()->SetRasterising(true);
}
BENCHMARK(ScrEfcFrame)
    ->ArgsProduct({{0, 1, 2, 5, 8, 9, 11, 12, 13, ALL_KINDS}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
