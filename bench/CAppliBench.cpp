// The application's running frame with an empty scene (no scene object, nothing in the work
// lists): the middleware service, the controller watch, the scene manager, the draw passes, the
// screen effects, the overlays and the frame end into the draw buckets, on the start-up draw
// environment. The Gs_ frame memory that the frame end's callbacks take is forgotten after it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/CAppli.h"
#include "game/GameMain.h"
#include "game/GameMemory.h"
#include "gs/GsDevice.h"
#include "high/HighStatics.h"
#include "host/Window.h"
#include "low/EngineDma.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/Kernel.h"

namespace {

intptr_t NoProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

bool Start() {
  static bool started = false;
  static bool ok = false;
  if (started) return ok;
  started = true;
  HighInitStatics();
  GameInitStatics();
  host::WindowHandle window = host::CreateMainWindow("Bench", 640, 480, NoProc);
  if (window == nullptr || Gs_Startup(window) < 0) return false;
  std::memset(static_cast<void*>(&gGraphEnv), 0, sizeof(gGraphEnv));
  cpDmaInit();
  cpSprReset();
  KernelSetDisplayMode(1, false);
  GraphAttachRegisters(0);
  GraphSetupFrameBuffers(1);
  GameMemInit();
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
