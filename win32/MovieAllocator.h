#pragma once
// The movie presenter: owns the video texture image, the quad it is drawn on, the subtitle
// glyphs of the frame and the capture of the presented picture, and presents each video frame
// after running one game frame.
#include <cstdint>
#include <vector>

#include "gs/GsMovie.h"
#include "host/MovieDecoder.h"
#include "host/Window.h"
#include "win32/WinMovie.h"

// Result codes of the movie graph (negative: failure).
enum : int32_t {
  MOVIE_S_OK = 0,
  MOVIE_E_POINTER = static_cast<int32_t>(0x80004003),
  MOVIE_E_FAIL = static_cast<int32_t>(0x80004005),
  MOVIE_E_INVALIDARG = static_cast<int32_t>(0x80070057),
  MOVIE_ERR_DEVICELOST = static_cast<int32_t>(0x88760868),
  MOVIE_ERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869),
  MOVIE_ERR_INVALIDCALL = static_cast<int32_t>(0x8876086C),
  MOVIE_ERR_INVALIDDATA = static_cast<int32_t>(0x88760B59),
};

namespace VMR9Control {
class CAllocator;
}

// True when the frame being presented is to be captured; otherwise counts the capture
// countdown down. Kept by the movie graph.
bool MovieTakeCaptureTurn();
// Closes the graph and forgets the saved frame.
void MovieGraphResetForTest();
// The presenter of the open graph, or null.
const VMR9Control::CAllocator* MovieGraphAllocator();

namespace VMR9Control {

// Allocation flags.
enum : uint32_t {
  ALLOC_3D_RENDER_TARGET = 1,
  ALLOC_TEXTURE_SURFACE = 4,
  ALLOC_OFFSCREEN_SURFACE = 8,
};

// What the decoder asks for: the picture size in, the texture size and flags out.
struct AllocationInfo {
  uint32_t flags;
  uint32_t width;
  uint32_t height;
};

// The largest texture side made for a video; a picture that needs more is refused.
constexpr uint32_t kTextureLimit = 2048;
// The glyph cache queues at most this many glyphs a frame.
constexpr uint32_t kMaxGlyphs = 512;

class CAllocator {
 public:
  // `result` receives 0, or a failure when there is no game-frame callback. The presenter draws on
  // the game's device; it never makes a device of its own, so the window and the device system
  // are not kept.
  CAllocator(int32_t* result, host::WindowHandle window, host::GfxSystem* direct3d, host::GfxDevice* device,
             MovieFrameCallbackFunc callback);
  CAllocator(const CAllocator&) = delete;
  CAllocator& operator=(const CAllocator&) = delete;

  // Sizes the texture (power-of-two sides), the quad and the capture for the picture size in
  // `info`; `bufferCount` is the number of pictures the decoder keeps.
  int32_t InitializeDevice(AllocationInfo* info, const uint32_t* bufferCount);
  void TerminateDevice();
  // 0 with a device, else a failure.
  int32_t StartPresenting() const;
  // One game frame, then the frame drawn with the frame's subtitle glyphs, captured and presented.
  int32_t PresentImage(const host::MovieFrame* frame);

  const GsMovieScene& Scene() const { return scene_; }
  uint32_t VideoWidth() const { return videoWidth_; }
  uint32_t VideoHeight() const { return videoHeight_; }
  const std::vector<uint32_t>& Capture() const { return capture_; }

 private:
  void TakeGlyphs();

  host::GfxDevice* device_;
  MovieFrameCallbackFunc callback_;
  uint32_t videoWidth_ = 0;
  uint32_t videoHeight_ = 0;
  std::vector<uint32_t> texture_;  // textureWidth x textureHeight
  std::vector<uint32_t> capture_;  // videoWidth x videoHeight
  GsMovieGlyph glyphs_[kMaxGlyphs];
  GsMovieScene scene_{};
};

}  // namespace VMR9Control
