// The application's running frame with an empty scene (no scene object, nothing in the work
// lists): the middleware service, the controller watch, the scene manager, the draw passes, the
// screen effects, the overlays and the frame end into the draw buckets, on the start-up draw
// environment. The Gs_ frame memory that the frame end's callbacks take is forgotten after it.
#include <benchmark/benchmark.h>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/GameMain.h"
#include "game/core/GameMemory.h"
#include "gs/GsDevice.h"
#include "high/work/HighStatics.h"
#include "low/EngineDma.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/Kernel.h"

namespace {

bool Start() {
  static bool started = false;
  static bool ok = false;
  if (started) return ok;
  started = true;
  HighInitStatics();
  GameInitStatics();
  if (bench::OpenDevice() == nullptr) return false;
  bench::StartDrawEnv();
  KernelInitMiddleware();
  gAppli.Init();
  GameHeapInit();
  // Running, past the start-up's grace, with a controller.
  gAppli.mState = APPLI_STATE_RUN;
  gAppli.mGraceTimer = -1;
  gAppli.mConnectedCount = APPLI_CONNECTED_MAX;
  ok = true;
  return true;
}

void AppliFrame(benchmark::State& state) {
  if (!Start()) return state.SkipWithError("no device");
  for (auto _ : state) {
    gGraphEnv.bufferIndex ^= 1;
    cpSprReset();
    GraphResetPasses();
    GraphResetOtLists();
    gAppli.Update();
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}
BENCHMARK(AppliFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
