#pragma once
// The save image "save0.sav" and its display area (width, height, windowed flag at 366,952).
#include <cstdint>

bool WinSaveImageReadWrite(bool read);
void WinSaveImageSetDisplayArea(int32_t width, int32_t height, int32_t windowed);
void WinSaveImageGetDisplayArea(int32_t* width, int32_t* height, int32_t* windowed);
