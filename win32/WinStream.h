#pragma once
// The streaming sound driver and its voices.

void WinStreamDriverLoad();
void WinStreamDriverRelease();
