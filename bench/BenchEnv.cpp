/*
 * Shared set-up and tear-down for the benchmarks, working mostly on engine globals such as
 * gGraphEnv, gVram and gWorkMove. StartWorkFrame lays the ground, MoveAndDrawWorks then runs a
 * frame, and EndGsFrame closes it and empties the passes. RegisterLoopingEffects and
 * EndEffectWorks bracket runs that need effects, the second freeing the heap that the first set
 * up.
 */
#include "bench/BenchEnv.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/core/GameMemory.h"
#include "gs/GsDevice.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "high/effect/ParticleOt.h"
#include "low/EngineDma.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/Kernel.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/GameHeaps.h"

namespace bench {

namespace {

intptr_t NoProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace

host::WindowHandle OpenDevice() {
  host::WindowHandle window = host::CreateMainWindow("Bench", 640, 480, NoProc);
  // The && stops Gs_Startup from being called without a window; a negative result from it counts
  // as failure.
  return window != nullptr && Gs_Startup(window) >= 0 ? window : nullptr;
}

void StartDrawEnv() {
  std::memset(static_cast<void*>(&gGraphEnv), 0, sizeof(gGraphEnv));
  cpDmaInit();
  cpSprReset();
  KernelSetDisplayMode(1, false);
  GraphAttachRegisters(0);
  GraphSetupFrameBuffers(1);
  // The game's memory starts afresh, and with it everything an earlier benchmark laid out in it.
  rigs::ResetGameMemory();
  GameMemInit();
}

void StartWorkFrame() {
  KernelSetDisplayMode(1, false);
  GraphSetupFrameBuffers(1);
  // The two guards let a benchmark call this repeatedly: memory and heaps are set up only when not
  // yet there, while the steps after them start afresh each time.
  if (!GameMemReady()) GameMemInit();
  GraphCreatePackets();
  if (GameHeap(0).size == 0) GameHeapInit();
  gVram.Init();
  gVram.SetReserveBlocks(8);
  HighInitStatics();
  gWorkMove.Init();
  GraphResetPasses();
  GraphResetOtLists();
}

void MoveAndDrawWorks(CView* view) {
  CView::SetCurrent(view);
  gWorkMove.Move();
  // Set again so that drawing uses this view whatever the move left current.
  CView::SetCurrent(view);
  CWorkTrans::DrawPass();
  ParticleOtFlush();
}

int CountDrawRequests(int list) {
  int drawn = 0;
  for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) drawn += work->IsDrawRequested();
  return drawn;
}

void EndGsFrame() {
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  GraphResetPasses();
}

bool RegisterLoopingEffects(int16_t child, std::initializer_list<int> numbers) {
  if (!CEffectBase::InitHeapBlocks(EFFECT_HEAP_BLOCK, 0x400000)) return false;
  // Static, like the value bytes below, so the pointers handed to the managers still point at live
  // storage after the return. A later call overwrites both.
  static formats::EffectRecord effect;
  effect = formats::EffectRecord();
  effect.Loop(true);
  gEffectMgr.Register(effect.bytes.data(), 532, child);
  formats::ValueEntry entry;
  entry.no = static_cast<uint16_t>(child);
  static std::vector<uint8_t> value;
  value = formats::WriteValue({entry});
  // One value, naming `child` as its only entry, serves all the numbers.
  for (int no : numbers) gValueMgr.Register(value.data(), static_cast<uint32_t>(value.size()), static_cast<int16_t>(no));
  return true;
}

// The order matters: the works are killed and moved out while the effect heap still exists, and
// only then is the heap freed.
void EndEffectWorks() {
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  CEffectBase::TermHeap();
  CView::SetCurrent(nullptr);
  HighInitStatics();
}

bool SmokeRun() {
  // Read once, on the first call; even an empty value counts as set, since only the pointer is
  // tested.
  static const bool smoke = std::getenv("GRM_BENCH_SMOKE") != nullptr;
  return smoke;
}

int FixedCount(int count) { return SmokeRun() ? 1 : count; }

}  // namespace bench
