#pragma once
#include <cstdint>
#include <initializer_list>
// The start-ups the benchmarks share.
#include "host/Window.h"

class CView;

namespace bench {

// A main window and the Gs_ device on it; null when either cannot be had.
host::WindowHandle OpenDevice();

// The draw environment as the start-up sequence leaves it: the record cleared, DMA and
// scratchpad reset, display mode 1, registers attached, frame buffers; then the game's memory.
void StartDrawEnv();

// The ground of a work frame without a device: display mode 1 and frame buffers, the game's
// memory, packet areas and heaps (memory and heaps once), video memory with 8 reserved blocks,
// the engine's statics, the work lists, the passes and the OT lists.
void StartWorkFrame();

// The works' frame seen through the view: moved, drawn into the passes and the particle OT, the
// particle OT flushed.
void MoveAndDrawWorks(CView* view);

// The works of a list that asked to be drawn this frame.
int CountDrawRequests(int list);

// The Gs_ frame ended and the passes cleared for the next one.
void EndGsFrame();

// The effect heap, and a looping effect registered as `child` under every value number given, so
// that creating those effects succeeds and they last as long as their owners keep them. False
// without an effect heap.
bool RegisterLoopingEffects(int16_t child, std::initializer_list<int> numbers);

// Every work killed and gone, the effect heap freed, no current view, the engine's statics reset.
void EndEffectWorks();

// True when GRM_BENCH_SMOKE is set: the tests run every benchmark once, briefly, to see that it
// still builds and runs.
bool SmokeRun();

// A count of iterations or frames a benchmark fixes for itself, or 1 in a smoke run.
int FixedCount(int count);

}  // namespace bench
