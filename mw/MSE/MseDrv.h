#pragma once
// The sound engine core.

// Runs the repeat timers, drains the command queue, advances the frame counter.
void MseDrvUpdate();
