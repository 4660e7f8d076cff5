// Queues 2,000 draw commands over the 27 draw layers and replays them. The measured time is the
// replay alone (from the cleared target to the end of the last layer), which is the layer's CPU
// work plus the device calls it makes; the presentation and the rasteriser's finish are outside.
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "host/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point gReplayStart;
Clock::duration gReplay{};

void Timer(int event, host::GfxDevice*) {
  if (event == GS_EVENT_CLEARED) gReplayStart = Clock::now();
  if (event == GS_EVENT_LAYERS_DONE) gReplay = Clock::now() - gReplayStart;
}

intptr_t NoProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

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
  host::WindowHandle window = host::CreateMainWindow("Bench", 640, 480, NoProc);
  if (window == nullptr || Gs_Startup(window) < 0) {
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
  for (auto _ : state) {
    Gs_BeginFrame();
    QueueFrame(2000);
    Gs_RenderFrame();
    const double seconds = std::chrono::duration<double>(gReplay).count();
    replaySeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["replay_ms"] = benchmark::Counter(replaySeconds * 1000.0 / static_cast<double>(state.iterations()));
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

}  // namespace
