#pragma once
// The per-frame hook of the platform frame.

void WinRunFrameHook();
