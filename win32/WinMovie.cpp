// Movie playback control: the movie state the frame loop, the window and the text system read,
// and the device resets around playback.
#include "win32/WinMovie.h"

#include "gs/GsDevice.h"
#include "win32/MovieAllocator.h"
#include "win32/WinFrame.h"
#include "win32/WinMediaPath.h"
#include "win32/WinWindow.h"

namespace {

constexpr size_t kMoviePathSize = 512;

uint32_t gPending = 0;   // started or resumed, not yet stopped
int32_t gVolume = 0;     // hundredths of a decibel
uint8_t gStopRequest = 0;

}  // namespace

void MovieStart(const char* name) {
  char path[kMoviePathSize];
  if (name == nullptr || !WinMakeMoviePath(path, sizeof path, name)) {
    path[0] = '\0';  // opens nothing: the movie stays pending until it is stopped
  }
  // The new graph replaces the old one; a stop asked for before this start (a movie closed and
  // another opened in the same frame) must not end the new movie at the end of the frame step.
  gStopRequest = 0;
  WinResetDevice();
  MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), path, MovieFrameCallback);
  gPending = 1;
}

void MovieResume() {
  MovieSetGraphVolume(gVolume);
  gPending = 1;
}

void MovieSetVolume(int32_t volume) {
  gVolume = volume;
  MovieSetGraphVolume(volume);
}

int32_t MovieGetVolume() { return gVolume; }

int MovieGetState() {
  if (MovieIsPlaying()) {
    return 2;
  }
  return gPending != 0 ? 3 : 0;
}

void MovieStop() {
  MovieClose(WinGetMainWindow());
  WinResetDevice();
  gPending = 0;
}

void MovieRequestStop() { gStopRequest = 1; }

void MovieService() {
  // Nothing is presented while a stop waits (the shutdown asks for one and then only serves); a
  // stop asked for by the game frame of this presentation is served right after it.
  if (!gStopRequest) {
    MovieServeGraph();
  }
  if (gStopRequest) {
    MovieStop();
    gStopRequest = 0;
  }
}

uint32_t MovieFrameCallback() { return WinGameFrame(); }

void MovieResetForTest() {
  MovieGraphResetForTest();
  gPending = 0;
  gVolume = 0;
  gStopRequest = 0;
}
