#include "win32/WinSettings.h"

// not built yet
void WinGetDisplaySettings(int* width, int* height, int* windowed) {
  *width = 640;
  *height = 480;
  *windowed = 1;
}
