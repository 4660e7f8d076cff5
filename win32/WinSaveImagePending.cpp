#include "win32/WinSaveImage.h"

namespace {
int32_t gDisplayArea[3];
}

bool WinSaveImageReadWrite(bool) { return false; }  // not built yet

// not built yet: the display area alone, without the rest of the image.
void WinSaveImageSetDisplayArea(int32_t width, int32_t height, int32_t windowed) {
  gDisplayArea[0] = width;
  gDisplayArea[1] = height;
  gDisplayArea[2] = windowed;
}

// not built yet
void WinSaveImageGetDisplayArea(int32_t* width, int32_t* height, int32_t* windowed) {
  *width = gDisplayArea[0];
  *height = gDisplayArea[1];
  *windowed = gDisplayArea[2];
}
