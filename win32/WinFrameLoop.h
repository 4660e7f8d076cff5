#pragma once
// The frame loop's game frame counter.
#include <cstdint>

// The game frame counter, advanced at the end of each game frame.
uint32_t WinGetGameFrameCount();
