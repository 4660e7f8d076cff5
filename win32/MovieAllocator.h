#pragma once
// The movie presenter: for every video frame it runs one game frame, then draws the video on a
// quad of the game's device with that frame's subtitle glyphs on top, captures the picture and
// presents the back buffer itself.
#include <cstdint>
#include <vector>

#include "host/GraphicsDevice.h"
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

// A vertex of the presenter's quads: position in clip space (the transforms are identity),
// diffuse colour 0xAARRGGBB, texture u, v. 24 bytes, vertex format 0x142.
struct MovieVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(MovieVertex) == 24);
constexpr uint32_t kMovieVertexFormat = host::GFX_VERTEX_POSITION | host::GFX_VERTEX_DIFFUSE |
                                        (1u << host::GFX_VERTEX_TEXTURE_COUNT_SHIFT);
static_assert(kMovieVertexFormat == 0x142);

// One subtitle glyph: a two-triangle strip textured with one of the glyph pages.
struct MovieGlyph {
  uint32_t page;
  MovieVertex quad[4];
};

// The largest texture side made for a video; a picture that needs more is refused.
constexpr uint32_t kTextureLimit = 2048;
// The glyph cache queues at most this many glyphs a frame, on three pages of 256 x 256.
constexpr uint32_t kMaxGlyphs = 512;
constexpr int kGlyphPages = 3;
constexpr uint32_t kGlyphPageSize = 256;

class CAllocator {
 public:
  // `result` receives 0, or a failure when there is no game-frame callback or the device's back
  // buffer cannot be had. The presenter draws on the game's device; it never makes a device of
  // its own, so the window and the device system are not kept.
  CAllocator(int32_t* result, host::WindowHandle window, host::GfxSystem* direct3d, host::GfxDevice* device,
             MovieFrameCallbackFunc callback);
  ~CAllocator();
  CAllocator(const CAllocator&) = delete;
  CAllocator& operator=(const CAllocator&) = delete;

  // Sizes the texture (power-of-two sides) and the quad for the picture size in `info`;
  // `bufferCount` is the number of pictures the decoder keeps.
  int32_t InitializeDevice(AllocationInfo* info, const uint32_t* bufferCount);
  // Releases the video texture.
  void TerminateDevice();
  // 0 with a device, else a failure.
  int32_t StartPresenting() const;
  // One game frame, then the frame drawn with the frame's subtitle glyphs, captured and presented.
  int32_t PresentImage(const host::MovieFrame* frame);
  // The graph was closed by the game frame of the present that is running: that present draws
  // nothing more, and the graph releases this presenter once the present has returned.
  void Retire() { retired_ = true; }

  const MovieVertex* Quad() const { return quad_; }
  uint32_t TextureWidth() const { return textureWidth_; }
  uint32_t TextureHeight() const { return textureHeight_; }
  // The captured picture: the back buffer after the last captured frame, X8R8G8B8.
  const std::vector<uint32_t>& Capture() const { return capture_; }
  uint32_t CaptureWidth() const { return captureWidth_; }
  uint32_t CaptureHeight() const { return captureHeight_; }

 private:
  void TakeGlyphs();
  int32_t UploadPage(int page, const uint8_t* image);
  int32_t DrawScene();

  host::GfxDevice* device_;
  MovieFrameCallbackFunc callback_;
  host::GfxSurface* backBuffer_ = nullptr;
  uint32_t captureWidth_ = 0;
  uint32_t captureHeight_ = 0;
  std::vector<uint32_t> capture_;
  uint32_t videoWidth_ = 0;
  uint32_t videoHeight_ = 0;
  uint32_t textureWidth_ = 0;
  uint32_t textureHeight_ = 0;
  host::GfxTexture* videoTexture_ = nullptr;  // device memory, drawn
  host::GfxTexture* videoStaging_ = nullptr;  // system memory, written
  host::GfxVertexBuffer* vertexBuffer_ = nullptr;
  host::GfxTexture* glyphTextures_[kGlyphPages] = {};
  host::GfxTexture* glyphStaging_ = nullptr;
  MovieVertex quad_[4];
  MovieGlyph glyphs_[kMaxGlyphs];
  uint32_t glyphCount_ = 0;
  bool retired_ = false;
};

}  // namespace VMR9Control
