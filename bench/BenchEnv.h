#pragma once
// The start-ups the benchmarks share.
#include "host/Window.h"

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

}  // namespace bench
