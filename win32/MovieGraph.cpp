// The movie graph: one movie at a time, decoded by the host's movie decoder and presented by
// the allocator on the game thread.
#include "gs/GsDevice.h"
#include "host/Clock.h"
#include "host/MovieAudio.h"
#include "host/MovieDecoder.h"
#include "win32/MovieAllocator.h"
#include "win32/WinMovie.h"
#include "win32/WinWindow.h"

#include <array>
#include <vector>

namespace {

// How long an open waits for the first picture, in real time. A large picture on a slow machine
// takes a good part of a second; a file that never yields one should not hold the game longer.
constexpr uint32_t kFirstPictureWaitMs = 2000;

struct GraphState {
  host::MovieDecoder* decoder = nullptr;  // the filter graph and its media control
  VMR9Control::CAllocator* allocator = nullptr;
  uint8_t busy = 0;      // an open is in progress
  uint8_t starting = 0;  // run, waiting for the first picture
  uint8_t playing = 0;   // runs and has not reported its end
  uint8_t stopping = 0;
  uint8_t active = 0;
  // The open ran inside this frame step's game frame: the presenter's first game frame waits
  // for the next step, so that no step runs two.
  uint8_t firstPresentWaits = 0;
  // The presenter is running a frame (its game frame may close the graph): the graph's
  // presenter and decoder are then released by the present once it returns.
  uint8_t presenting = 0;
  uint8_t closedWhilePresenting = 0;
  // Presented frames to skip before captures start: 0, so every presented frame is captured.
  int32_t captureCountdown = 0;
  std::vector<uint32_t> savedFrame;
  uint32_t savedWidth = 0;
  uint32_t savedHeight = 0;
};

GraphState gGraph;

constexpr uint32_t kDefaultFrameSide = 16;
constexpr std::array<uint32_t, kDefaultFrameSide * kDefaultFrameSide> kBlackFrame = [] {
  std::array<uint32_t, kDefaultFrameSide * kDefaultFrameSide> black{};
  black.fill(0xFF000000u);
  return black;
}();

void SaveLastFrame() {
  if (gGraph.allocator == nullptr) {
    return;
  }
  const VMR9Control::CAllocator& a = *gGraph.allocator;
  if (a.Capture().empty()) {
    return;  // no device, nothing captured
  }
  gGraph.savedFrame = a.Capture();
  for (uint32_t& pixel : gGraph.savedFrame) {
    pixel |= 0xFF000000u;  // kept as X8R8G8B8
  }
  gGraph.savedWidth = a.CaptureWidth();
  gGraph.savedHeight = a.CaptureHeight();
}

// Releases the presenter and the decoder (stopping its thread); while the presenter is on the
// stack, that is left to the present.
void ReleaseGraph() {
  if (gGraph.presenting && gGraph.allocator != nullptr) {
    gGraph.allocator->Retire();
    gGraph.allocator = nullptr;
    gGraph.decoder = nullptr;
    gGraph.presenting = 0;
    gGraph.closedWhilePresenting = 1;
    return;
  }
  delete gGraph.allocator;
  gGraph.allocator = nullptr;
  if (gGraph.decoder != nullptr) {
    host::MovieDecoderClose(gGraph.decoder);
    gGraph.decoder = nullptr;
  }
}

void MovieStopGraph() {
  gGraph.stopping = 1;
  if (gGraph.decoder != nullptr) {
    host::MovieDecoderRun(gGraph.decoder, false);
  }
  gGraph.stopping = 0;
}

// A graph that was run counts as playing once its first picture is decoded; one whose decoding
// ends without a picture never plays.
void CheckFirstPicture() {
  if (host::MovieDecoderIsFinished(gGraph.decoder)) {
    gGraph.starting = 0;
  } else if (host::MovieDecoderIsReady(gGraph.decoder)) {
    gGraph.starting = 0;
    gGraph.playing = 1;
  }
}

}  // namespace

bool MovieTakeCaptureTurn() {
  if (gGraph.captureCountdown < 1) {
    return true;
  }
  --gGraph.captureCountdown;
  return false;
}

int32_t MovieOpenGraph(host::WindowHandle window, const char* path, host::GfxSystem* direct3d,
                       host::GfxDevice* device, MovieFrameCallbackFunc callback) {
  gGraph.busy = 1;
  MovieCloseGraph(window);
  host::SleepMilliseconds(50);
  gGraph.playing = 0;

  gGraph.decoder = host::MovieDecoderOpen(path, VMR9Control::kTextureLimit, VMR9Control::kTextureLimit);
  int32_t result = gGraph.decoder != nullptr ? MOVIE_S_OK : MOVIE_E_FAIL;
  if (result == MOVIE_S_OK) {
    gGraph.allocator = new VMR9Control::CAllocator(&result, window, direct3d, device, callback);
  }
  if (result == MOVIE_S_OK) {
    VMR9Control::AllocationInfo info{0, host::MovieDecoderWidth(gGraph.decoder),
                                     host::MovieDecoderHeight(gGraph.decoder)};
    const uint32_t buffers = 1;
    result = gGraph.allocator->InitializeDevice(&info, &buffers);
  }
  if (result != MOVIE_S_OK) {
    ReleaseGraph();
    gGraph.busy = 0;
    return result;
  }
  host::SleepMilliseconds(50);
  // Like a graph that cues its first samples before it runs, the open returns once the first
  // picture is decoded (or decoding ended without one), so that a playable movie is already
  // playing; the movie clock starts with that picture. A slower first picture is waited for by
  // the movie service.
  host::MovieDecoderWaitReady(gGraph.decoder, kFirstPictureWaitMs);
  host::MovieDecoderRun(gGraph.decoder, true);
  gGraph.starting = 1;
  CheckFirstPicture();
  gGraph.firstPresentWaits = 1;
  gGraph.busy = 0;
  return MOVIE_S_OK;
}

void MoviePlay(host::GfxSystem* direct3d, host::GfxDevice* device, const char* path,
               MovieFrameCallbackFunc callback) {
  gGraph.active = 1;
  MovieOpenGraph(WinGetMainWindow(), path, direct3d, device, callback);
}

void MovieCloseGraph(host::WindowHandle) {
  SaveLastFrame();
  MovieStopGraph();
  ReleaseGraph();
  gGraph.starting = 0;
  gGraph.playing = 0;
  gGraph.firstPresentWaits = 0;
}

void MovieClose(host::WindowHandle window) {
  MovieCloseGraph(window);
  gGraph.active = 0;
}

uint8_t MovieIsPlaying() {
  if (gGraph.decoder == nullptr) {
    return 0;
  }
  if (gGraph.busy) {
    return 1;
  }
  if (!gGraph.playing) {
    return 0;
  }
  if (gGraph.stopping) {
    return 1;
  }
  // The end: everything decoded was shown and the last picture's time is over.
  if (host::MovieDecoderIsFinished(gGraph.decoder)) {
    gGraph.playing = 0;
    return 0;
  }
  return 1;
}

void MovieServeGraph() {
  if (gGraph.decoder == nullptr || gGraph.allocator == nullptr) {
    return;
  }
  if (gGraph.starting) {
    CheckFirstPicture();
    return;
  }
  if (!gGraph.playing) {
    return;
  }
  if (gGraph.firstPresentWaits) {
    gGraph.firstPresentWaits = 0;
    return;
  }
  host::MovieDecoder* decoder = gGraph.decoder;
  VMR9Control::CAllocator* allocator = gGraph.allocator;
  host::MovieFrame frame;
  if (!host::MovieDecoderTakeFrame(decoder, &frame)) {
    return;
  }
  gGraph.presenting = 1;
  gGraph.closedWhilePresenting = 0;
  allocator->PresentImage(&frame);
  gGraph.presenting = 0;
  host::MovieDecoderReleaseFrame(decoder);
  if (gGraph.closedWhilePresenting) {
    // The present's own game frame closed this graph (a scene started the next movie).
    gGraph.closedWhilePresenting = 0;
    delete allocator;
    host::MovieDecoderClose(decoder);
  }
}

void MovieSetGraphVolume(int32_t volume) {
  if (gGraph.decoder != nullptr && host::MovieDecoderHasAudio(gGraph.decoder)) {
    host::MovieAudioSetVolume(volume);
  }
}

void MoviePauseGraph() {
  if (gGraph.decoder != nullptr) {
    host::MovieDecoderRun(gGraph.decoder, false);
  }
}

void MovieRunGraph() {
  if (gGraph.decoder != nullptr) {
    host::MovieDecoderRun(gGraph.decoder, true);
  }
}

uint8_t MovieIsActive() { return gGraph.active; }

bool MovieCaptureNow() {
  gGraph.captureCountdown = 0;
  return true;
}

void MovieGetLastFrame(const uint32_t** pixels, uint32_t* width, uint32_t* height) {
  if (gGraph.savedFrame.empty()) {
    *pixels = kBlackFrame.data();
    *width = kDefaultFrameSide;
    *height = kDefaultFrameSide;
    return;
  }
  *pixels = gGraph.savedFrame.data();
  *width = gGraph.savedWidth;
  *height = gGraph.savedHeight;
}

bool MovieCopyLastFrame(host::GfxSurface* destination) {
  const uint32_t* pixels;
  uint32_t width;
  uint32_t height;
  MovieGetLastFrame(&pixels, &width, &height);
  host::GfxDevice* device = Gs_GetDevice();
  const int32_t result = device != nullptr ? device->LoadSurfaceFromMemory(destination, pixels, width, height)
                                           : MOVIE_ERR_INVALIDCALL;
  return result != MOVIE_ERR_INVALIDCALL && result != MOVIE_ERR_INVALIDDATA;
}

void MovieGraphResetForTest() {
  MovieClose(nullptr);
  gGraph = GraphState{};
}

const VMR9Control::CAllocator* MovieGraphAllocator() { return gGraph.allocator; }
