// Queues 2,000 draw commands over the 27 draw layers and replays them. The measured time is the
// replay alone (from the cleared target to the end of the last layer), which is the layer's CPU
// work plus the device calls it makes; the presentation and the rasteriser's finish are outside.
// The driver calls of the whole frame are counted: all of them, the draws, and the state calls
// made per draw.
//
// The empty game frame is what every frame of the game draws with nothing queued: the clear,
// three copies of the frame into the half-size surface (layers 9, 11 and 19, each a half-size
// rectangle), the copy of the frame surface to the back buffer (a full-screen rectangle) and the
// presentation (a full-screen copy to the window). The shadow pass (layers 5 and 6) draws its
// two full-screen rectangles only while a shadow is queued or its surface still holds one. Its
// time runs until the rasteriser has finished the frame; the processor time counts the
// rasteriser's threads too.
#include "bench/BenchEnv.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "host/Window.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

namespace {

// Processor time of the whole process (the rasteriser's threads included), in seconds.
double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

using Clock = std::chrono::steady_clock;
Clock::time_point gReplayStart;
Clock::duration gReplay{};

void Timer(int event, host::GfxDevice*) {
  if (event == GS_EVENT_CLEARED) gReplayStart = Clock::now();
  if (event == GS_EVENT_LAYERS_DONE) gReplay = Clock::now() - gReplayStart;
}

void QueueFrame(int commands) {
  // Four kinds of state, as the 2D and model code make them, shared by many commands.
  GsStateBlock* blocks[4];
  const uint32_t blends[4] = {'*', 'D', 'H', 'D'};
  for (int i = 0; i < 4; ++i) {
    blocks[i] = Gs_NewStateBlock();
    blocks[i]->depthWritePart = blocks[i]->depthTestPart = blocks[i]->primitivePart = blocks[i]->blendPart = 1;
    blocks[i]->depthWrite = i & 1;
    blocks[i]->depthTest = (1u << 16) | (3u << 17);
    blocks[i]->primitive = 0x44;
    blocks[i]->blend = blends[i];
  }
  for (int c = 0; c < commands; ++c) {
    const int layer = c % GS_LAYER_COUNT;
    GsDrawDesc desc{};
    desc.sortKey = static_cast<uint32_t>(c * 7919 % 1000);
    desc.stateBlock = blocks[(c / GS_LAYER_COUNT) % 4];
    if (Gs_AddCommand(layer, &desc, c & 1, 0) == nullptr) continue;
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
    const float x = static_cast<float>(c % 40) * 16.0f;
    const float y = static_cast<float>(c / 40 % 30) * 16.0f;
    const float corners[4][2] = {{x, y}, {x, y + 8}, {x + 8, y}, {x + 8, y + 8}};
    for (const auto& p : corners) {
      auto* v = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN));
      if (v != nullptr) *v = GsVertexScreen{p[0], p[1], 0.5f, 1.0f, 0x80808080u, 0, 0, 0};
    }
    Gs_AddVertexRun(layer, first, 4);
  }
}

// Argument 1: the device rasterises; 0: draws stop before the rasteriser (the layer's and the
// device layer's own CPU work alone).
void BM_QueueAndReplay2000Commands(benchmark::State& state) {
  host::WindowHandle window = bench::OpenDevice();
  if (window == nullptr) {
    state.SkipWithError("no device");
    return;
  }
  Gs_AddDeviceListener(Timer);
  Gs_GetDevice()->SetRasterising(state.range(0) != 0);
  Gs_SetFrameMode(1);
  for (int warm = 0; warm < 3; ++warm) {
    Gs_BeginFrame();
    QueueFrame(2000);
    Gs_RenderFrame();
  }
  double replaySeconds = 0;
  const uint64_t drawsBefore = Gs_GetDevice()->DrawCount();
  host::GfxCountDriverCalls(true);
  for (auto _ : state) {
    Gs_BeginFrame();
    QueueFrame(2000);
    Gs_RenderFrame();
    const double seconds = std::chrono::duration<double>(gReplay).count();
    replaySeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const host::GfxCallCounts calls = host::GfxDriverCallCounts();
  host::GfxCountDriverCalls(false);
  const auto frames = static_cast<double>(state.iterations());
  const auto draws = static_cast<double>(Gs_GetDevice()->DrawCount() - drawsBefore);
  state.counters["replay_ms"] = benchmark::Counter(replaySeconds * 1000.0 / frames);
  state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls.Total()) / frames);
  state.counters["draws_per_frame"] = benchmark::Counter(draws / frames);
  state.counters["state_per_draw"] =
      benchmark::Counter(static_cast<double>(calls.byKind[host::GFX_CALL_STATE]) / (draws > 0 ? draws : 1));
  Gs_Shutdown();
  host::DestroyMainWindow(window);
}
BENCHMARK(BM_QueueAndReplay2000Commands)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Queue2000Commands(benchmark::State& state) {
  for (auto _ : state) {
    QueueFrame(2000);
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}
BENCHMARK(BM_Queue2000Commands)->Unit(benchmark::kMicrosecond);

void BM_EmptyGameFrame(benchmark::State& state) {
  host::WindowHandle window = bench::OpenDevice();
  if (window == nullptr) {
    state.SkipWithError("no device");
    return;
  }
  auto frame = [] {
    Gs_BeginFrame();
    Gs_AddFrameCallbacks();
    Gs_SetFrameMode(1);
    Gs_RenderFrame();
    // One pixel read back waits for the rasteriser to finish the frame.
    host::GfxSurface* back = nullptr;
    uint32_t pixel = 0;
    Gs_GetDevice()->GetBackBuffer(&back);
    Gs_GetDevice()->ReadPixels(back, 0, 0, 1, 1, &pixel);
    back->Release();
  };
  for (int warm = 0; warm < 3; ++warm) frame();
  host::GfxCountDriverCalls(true);
  const double processStart = ProcessSeconds();
  for (auto _ : state) frame();
  const double processSeconds = ProcessSeconds() - processStart;
  const host::GfxCallCounts calls = host::GfxDriverCallCounts();
  host::GfxCountDriverCalls(false);
  const auto frames = static_cast<double>(state.iterations());
  state.counters["process_cpu_ms"] = benchmark::Counter(processSeconds * 1000.0 / frames);
  state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls.Total()) / frames);
  state.counters["draws_per_frame"] = benchmark::Counter(static_cast<double>(calls.byKind[host::GFX_CALL_DRAW]) / frames);
  Gs_Shutdown();
  host::DestroyMainWindow(window);
}
BENCHMARK(BM_EmptyGameFrame)->Unit(benchmark::kMillisecond);

}  // namespace
