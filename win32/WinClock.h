#pragma once
// The processor clock and the per-frame hook of the platform frame.

// The C runtime's processor clock.
long WinClock();
void WinRunFrameHook();
