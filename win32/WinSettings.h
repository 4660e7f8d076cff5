#pragma once
// Display settings: client width and height and the windowed flag.

void WinGetDisplaySettings(int* width, int* height, int* windowed);
