/*
 * Shows decoded movie frames on the game's device, each as a textured quad with the queued
 * subtitle glyphs blended over it. InitializeDevice has to succeed before PresentImage can draw,
 * since it makes the video textures and the vertex buffer and fits the quad to the picture.
 * PresentImage runs the game callback first, then uploads the pixels, draws, captures and
 * presents. Video and glyph pixels take the same route: they are written into a system-memory
 * texture, then copied to the device texture that is drawn. Negative results are failures and stop
 * the later steps of a frame.
 */
#include "win32/MovieAllocator.h"

#include "gs/GsState.h"
#include "win32/WinGlyph.h"

#include <algorithm>
#include <cstring>

namespace VMR9Control {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Doubles from 1 until the value is reached: 640 gives 1024, 512 stays 512, 0 gives 1. The value
// must not exceed 2^31, past which p would shift out to 0; InitializeDevice checks kTextureLimit
// before it calls this.
uint32_t PowerOfTwoAtLeast(uint32_t value) {
  uint32_t p = 1;
  while (p < value) {
    p <<= 1;
  }
  return p;
}

// Clears the pointer along with the release, so a second call on the same member does nothing.
// TerminateDevice depends on this, as it runs on every re-initialization and again from the
// destructor.
template <typename T>
void ReleaseObject(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

// Writes rows of 32-bit pixels into a system-memory texture and sends them to the device texture.
int32_t Upload(host::GfxDevice* device, host::GfxTexture* staging, host::GfxTexture* texture, const void* pixels,
               uint32_t width, uint32_t height) {
  void* bits = nullptr;
  int32_t pitch = 0;
  const int32_t locked = staging->LockRect(0, &bits, &pitch);
  if (locked < 0) {
    return locked;
  }
  // Rows are copied singly because the texture's pitch can be larger than the width in bytes. The
  // texture may also be larger than the picture; texels right of and below it keep what they held.
  for (uint32_t row = 0; row < height; ++row) {
    std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(row) * static_cast<size_t>(pitch),
                static_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * width * sizeof(uint32_t),
                width * sizeof(uint32_t));
  }
  // The lock must end before the device copies out of the staging texture.
  staging->UnlockRect(0);
  return device->UpdateTexture(staging, texture);
}

// Argument 1 is the texture and argument 2 the vertex colour, for colour and alpha alike.
// SELECT_ARG1 therefore ignores the vertex colour, while the MODULATE operations multiply the two.
void SetStage0(host::GfxDevice* d, uint32_t colorOp, uint32_t alphaOp) {
  d->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, colorOp);
  d->SetTextureStageState(0, host::GFX_TSS_COLOR_ARG1, host::GFX_TA_TEXTURE);
  d->SetTextureStageState(0, host::GFX_TSS_COLOR_ARG2, host::GFX_TA_DIFFUSE);
  d->SetTextureStageState(0, host::GFX_TSS_ALPHA_OP, alphaOp);
  d->SetTextureStageState(0, host::GFX_TSS_ALPHA_ARG1, host::GFX_TA_TEXTURE);
  d->SetTextureStageState(0, host::GFX_TSS_ALPHA_ARG2, host::GFX_TA_DIFFUSE);
}

void SetAlphaBlend(host::GfxDevice* d) {
  d->SetRenderState(host::GFX_RS_BLEND_OP, host::GFX_BLENDOP_ADD);
  d->SetRenderState(host::GFX_RS_SRC_BLEND, host::GFX_BLEND_SRC_ALPHA);
  d->SetRenderState(host::GFX_RS_DEST_BLEND, host::GFX_BLEND_INV_SRC_ALPHA);
}

}  // namespace

CAllocator::CAllocator(int32_t* result, host::WindowHandle, host::GfxSystem*, host::GfxDevice* device,
                       MovieFrameCallbackFunc callback)
    : device_(device), callback_(callback) {
  // Until the picture size is known: the whole screen, behind everything (z 2).
  quad_[0] = MovieVertex{-1.0f, 1.0f, 2.0f, kWhite, 0.0f, 0.0f};
  quad_[1] = MovieVertex{-1.0f, -1.0f, 2.0f, kWhite, 0.0f, 1.0f};
  quad_[2] = MovieVertex{1.0f, 1.0f, 2.0f, kWhite, 1.0f, 0.0f};
  quad_[3] = MovieVertex{1.0f, -1.0f, 2.0f, kWhite, 1.0f, 1.0f};
  int32_t r = callback != nullptr ? MOVIE_S_OK : MOVIE_E_INVALIDARG;
  // Without a device the result stays MOVIE_S_OK as long as there is a callback; StartPresenting
  // and PresentImage then report the failure.
  if (r == MOVIE_S_OK && device_ != nullptr) {
    device_->AddRef();
    r = device_->GetBackBuffer(&backBuffer_);
    if (r == MOVIE_S_OK) {
      captureWidth_ = backBuffer_->Width();
      captureHeight_ = backBuffer_->Height();
      // Filled before the first frame, so a graph closed early still saves a full-size black
      // picture.
      capture_.assign(static_cast<size_t>(captureWidth_) * captureHeight_, kOpaqueBlack);
    }
  }
  if (result != nullptr) {
    *result = r;
  }
}

CAllocator::~CAllocator() {
  TerminateDevice();
  for (host::GfxTexture*& page : glyphTextures_) {
    ReleaseObject(page);
  }
  ReleaseObject(glyphStaging_);
  ReleaseObject(vertexBuffer_);
  ReleaseObject(backBuffer_);
  // Released last, after everything that was made from it; this pairs with the AddRef in the
  // constructor.
  ReleaseObject(device_);
}

// Reads the picture size from `info` and overwrites it with the texture size, so the picture size
// is kept in videoWidth_ and videoHeight_ first. May be called again: the old textures and vertex
// buffer are replaced.
int32_t CAllocator::InitializeDevice(AllocationInfo* info, const uint32_t* bufferCount) {
  if (bufferCount == nullptr || info == nullptr) {
    return MOVIE_E_POINTER;
  }
  if (info->width == 0 || info->height == 0 || info->width > kTextureLimit || info->height > kTextureLimit) {
    return MOVIE_E_FAIL;
  }
  videoWidth_ = info->width;
  videoHeight_ = info->height;
  const uint32_t w = PowerOfTwoAtLeast(info->width);
  const uint32_t h = PowerOfTwoAtLeast(info->height);
  // The picture covers only the top left part of the texture. A 640 x 480 picture gets a 1024 x
  // 512 texture, so u is 0.625 and v is 0.9375.
  const float u = static_cast<float>(info->width) / static_cast<float>(w);
  const float v = static_cast<float>(info->height) / static_cast<float>(h);
  MovieVertex* q = quad_;
  q[0].u = 0.0f, q[0].v = 0.0f;
  q[1].u = 0.0f, q[1].v = v;
  q[2].u = u, q[2].v = 0.0f;
  q[3].u = u, q[3].v = v;
  float y = 1.0f;
  if (info->width != 512 || info->height != 448) {
    // Only the console's full picture fills the screen. Other pictures are letterboxed: their top
    // rows (16.2 % of the picture) are cut off and the rest is stretched to 7/6 of its share of
    // the screen height.
    q[0].v = v * 0.162f;
    q[2].v = v * 0.162f;
    // For 640 x 480, v is 0.9375: the top edge samples at 0.152 and y becomes 0.9375 * 0.838 *
    // 7/6, about 0.917, leaving thin black bars above and below. A 512 x 448 picture keeps y at 1.
    y = v * 0.838f * 1.1666666f;
  }
  q[0].x = -1.0f, q[0].y = y;
  q[1].x = -1.0f, q[1].y = -y;
  q[2].x = 1.0f, q[2].y = y;
  q[3].x = 1.0f, q[3].y = -y;
  // Brings the quad from its initial z of 2 to 0, inside the 0 to 1 depth range of clip space.
  for (MovieVertex& vertex : quad_) {
    vertex.z = 0.0f;
  }
  info->width = w;
  info->height = h;
  info->flags |= ALLOC_TEXTURE_SURFACE;

  TerminateDevice();
  textureWidth_ = w;
  textureHeight_ = h;
  // The geometry and the returned size are valid without a device; there is just nothing to
  // create.
  if (device_ == nullptr) {
    return MOVIE_S_OK;
  }
  int32_t r = device_->CreateTexture(w, h, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_DEFAULT, &videoTexture_);
  if (r >= 0) {
    r = device_->CreateTexture(w, h, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_SYSTEM_MEMORY, &videoStaging_);
  }
  if (r >= 0) {
    // The texture's rows beyond the picture stay black.
    std::vector<uint32_t> black(static_cast<size_t>(w) * h, kOpaqueBlack);
    // Covers the whole texture, padding included. PresentImage later writes just the picture area,
    // so linear filtering at its right and bottom edges blends with black.
    r = Upload(device_, videoStaging_, videoTexture_, black.data(), w, h);
  }
  // Scene set-up: the vertex buffer of the quad.
  ReleaseObject(vertexBuffer_);
  if (r >= 0) {
    r = device_->CreateVertexBuffer(sizeof quad_, host::GFX_USAGE_WRITE_ONLY, kMovieVertexFormat,
                                    host::GFX_POOL_DEFAULT, &vertexBuffer_);
  }
  if (r < 0) {
    TerminateDevice();
  }
  return r;
}

void CAllocator::TerminateDevice() {
  ReleaseObject(videoTexture_);
  ReleaseObject(videoStaging_);
}

int32_t CAllocator::StartPresenting() const { return device_ != nullptr ? MOVIE_S_OK : MOVIE_E_FAIL; }

// Makes the textures on first use and keeps them until the destructor. The three pages share one
// staging texture, which works because each upload rewrites its full 256 x 256 area. `page` must
// be a valid index; TakeGlyphs checks it.
int32_t CAllocator::UploadPage(int page, const uint8_t* image) {
  if (glyphStaging_ == nullptr &&
      device_->CreateTexture(kGlyphPageSize, kGlyphPageSize, 1, 0, host::GFX_FORMAT_A8R8G8B8,
                             host::GFX_POOL_SYSTEM_MEMORY, &glyphStaging_) < 0) {
    return MOVIE_E_FAIL;
  }
  if (glyphTextures_[page] == nullptr &&
      device_->CreateTexture(kGlyphPageSize, kGlyphPageSize, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_DEFAULT,
                             &glyphTextures_[page]) < 0) {
    return MOVIE_E_FAIL;
  }
  // Pages hold blue, green, red, alpha bytes: the device's 32-bit pixels in memory order.
  return Upload(device_, glyphStaging_, glyphTextures_[page], image, kGlyphPageSize, kGlyphPageSize);
}

// Drains the glyph cache in two passes, changed pages before glyphs, so that the page textures are
// current when DrawScene draws with them.
void CAllocator::TakeGlyphs() {
  WinGlyphWork work{};
  // Every changed page; the last call (no page left) also resets the cache's entries.
  while (WinGlyphTakeWork(0, &work)) {
    if (work.page >= 0 && work.page < kGlyphPages && work.image != nullptr &&
        work.size == static_cast<int>(kGlyphPageSize)) {
      UploadPage(work.page, work.image);
    }
  }
  uint32_t count = 0;
  // The count is tested before the call, so no glyph is taken that glyphs_ has no room for. Glyphs
  // with a bad page are skipped without using a slot.
  while (count < kMaxGlyphs && WinGlyphTakeWork(1, &work)) {
    if (work.page < 0 || work.page >= kGlyphPages) {
      continue;
    }
    MovieGlyph& g = glyphs_[count++];
    g.page = static_cast<uint32_t>(work.page);
    // Clip space has y pointing up, so the queue's y is negated. The corners follow the strip
    // order of quad_: top left, bottom left, top right, bottom right.
    g.quad[0] = MovieVertex{work.x0, -work.y0, 0.0f, work.color, work.u0, work.v0};
    g.quad[1] = MovieVertex{work.x0, -work.y1, 0.0f, work.color, work.u0, work.v1};
    g.quad[2] = MovieVertex{work.x1, -work.y0, 0.0f, work.color, work.u1, work.v0};
    g.quad[3] = MovieVertex{work.x1, -work.y1, 0.0f, work.color, work.u1, work.v1};
  }
  glyphCount_ = count;
}

int32_t CAllocator::DrawScene() {
  host::GfxDevice* d = device_;
  if (vertexBuffer_ == nullptr) {
    return MOVIE_ERR_INVALIDCALL;
  }
  void* data = nullptr;
  if (vertexBuffer_->Lock(0, sizeof quad_, &data, 0) >= 0) {
    std::memcpy(data, quad_, sizeof quad_);
    vertexBuffer_->Unlock();
  }
  Gs_SetScreenPassStates(1);
  TakeGlyphs();
  d->SetTransform(host::GFX_TRANSFORM_PROJECTION, kIdentity);
  d->SetTransform(host::GFX_TRANSFORM_VIEW, kIdentity);
  d->SetTransform(host::GFX_TRANSFORM_WORLD, kIdentity);
  // The strips start top left, bottom left, top right, which is anticlockwise on screen; culling
  // that winding would drop them.
  d->SetRenderState(host::GFX_RS_CULL_MODE, host::GFX_CULL_NONE);
  d->SetRenderState(host::GFX_RS_LIGHTING, 0);
  d->SetRenderState(host::GFX_RS_ALPHA_BLEND_ENABLE, 1);
  SetAlphaBlend(d);
  d->SetRenderState(host::GFX_RS_ALPHA_TEST_ENABLE, 0);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_U, host::GFX_ADDRESS_CLAMP);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_V, host::GFX_ADDRESS_CLAMP);
  d->SetSamplerState(0, host::GFX_SAMP_MAG_FILTER, host::GFX_FILTER_LINEAR);
  d->SetSamplerState(0, host::GFX_SAMP_MIN_FILTER, host::GFX_FILTER_LINEAR);
  d->SetSamplerState(0, host::GFX_SAMP_MIP_FILTER, host::GFX_FILTER_LINEAR);
  d->SetRenderState(host::GFX_RS_DEPTH_ENABLE, 0);
  d->SetRenderState(host::GFX_RS_DEPTH_WRITE, 0);
  d->SetRenderState(host::GFX_RS_DEPTH_FUNC, host::GFX_CMP_ALWAYS);

  // Also paints the bars a letterboxed picture leaves uncovered.
  d->Clear(host::GFX_CLEAR_TARGET, kOpaqueBlack, 1.0f, 0);
  const int32_t begun = d->BeginScene();
  if (begun < 0) {
    return begun;
  }
  // The video: its own colour, its alpha scaled by the (opaque white) vertex colour.
  SetStage0(d, host::GFX_TOP_SELECT_ARG1, host::GFX_TOP_MODULATE);
  SetAlphaBlend(d);
  d->SetStreamSource(0, vertexBuffer_, 0, sizeof(MovieVertex));
  d->SetVertexFormat(kMovieVertexFormat);
  d->SetTexture(0, videoTexture_);
  d->DrawPrimitive(host::GFX_TRIANGLE_STRIP, 0, 2);
  d->SetTexture(0, nullptr);

  // The subtitles over it, in the order the game queued them; glyph colours are console
  // half-intensity, doubled.
  if (glyphCount_ > 0) {
    Gs_SetScreenPassStates(1);
    d->SetRenderState(host::GFX_RS_DEPTH_ENABLE, 0);
    // With MODULATE2X a vertex byte of 0x80 gives 128 / 255 * 2, just over 1 and clamped, so the
    // texture shows at full strength. The same holds for alpha.
    SetStage0(d, host::GFX_TOP_MODULATE2X, host::GFX_TOP_MODULATE2X);
    SetAlphaBlend(d);
    d->SetRenderState(host::GFX_RS_DEPTH_WRITE, 0);
    d->SetVertexFormat(kMovieVertexFormat);
    host::GfxTexture* bound = nullptr;
    // Runs from the last glyph taken to the first, so the first one lands on top where they
    // overlap. The test comes before the decrement: a count of 3 visits 2, 1, 0 and the unsigned
    // index never wraps inside the loop.
    for (uint32_t i = glyphCount_; i-- > 0;) {
      host::GfxTexture* page = glyphTextures_[glyphs_[i].page];
      if (page != bound) {
        d->SetTexture(0, page);
        bound = page;
      }
      d->DrawPrimitiveUP(host::GFX_TRIANGLE_STRIP, 2, glyphs_[i].quad, sizeof(MovieVertex));
    }
    d->SetTexture(0, nullptr);
  }
  return d->EndScene();
}

int32_t CAllocator::PresentImage(const host::MovieFrame* frame) {
  // Runs before any check of the frame, so the game advances even when the picture is then
  // refused. It can also close the movie, which is why retired_ is read right after it.
  if (callback_ != nullptr) {
    callback_();
  }
  if (retired_) {
    return MOVIE_S_OK;  // the movie was closed by that game frame: its picture is dropped
  }
  if (frame == nullptr || frame->pixels == nullptr) {
    return MOVIE_E_POINTER;
  }
  if (device_ == nullptr || videoTexture_ == nullptr) {
    return MOVIE_E_FAIL;
  }
  // Upload reads exactly this many pixels and the staging texture was sized for them, so another
  // size must not get through.
  if (frame->width != videoWidth_ || frame->height != videoHeight_) {
    return MOVIE_E_INVALIDARG;
  }
  // A device reset makes a new back buffer: draw into the one the device has now.
  host::GfxSurface* current = nullptr;
  // The call hands out a reference. It is either kept as the new backBuffer_ or given back in the
  // else branch; if the call fails, `current` is null and the old buffer stays in use.
  if (device_->GetBackBuffer(&current) >= 0 && current != backBuffer_) {
    ReleaseObject(backBuffer_);
    backBuffer_ = current;
    captureWidth_ = backBuffer_->Width();
    captureHeight_ = backBuffer_->Height();
    capture_.assign(static_cast<size_t>(captureWidth_) * captureHeight_, kOpaqueBlack);
  } else {
    ReleaseObject(current);
  }
  if (backBuffer_ == nullptr) {
    return MOVIE_E_FAIL;
  }
  // The game frame may have left another render target set.
  device_->SetRenderTarget(0, backBuffer_);
  int32_t result = Upload(device_, videoStaging_, videoTexture_, frame->pixels, videoWidth_, videoHeight_);
  if (result >= 0) {
    result = DrawScene();
  }
  // Read before Present, after which the back buffer's contents can no longer be relied on. The
  // countdown moves on only for frames that were drawn, as the turn is not asked for after a
  // failure.
  if (result >= 0 && MovieTakeCaptureTurn()) {
    device_->ReadPixels(backBuffer_, 0, 0, captureWidth_, captureHeight_, capture_.data());
  }
  if (result >= 0) {
    result = device_->Present();
  }
  // Catches a lost device from the upload, the drawing or the present alike.
  if (result == MOVIE_ERR_DEVICELOST || result == MOVIE_ERR_DEVICENOTRESET) {
    return MOVIE_S_OK;  // the frame is dropped; the game's device check repairs the device
  }
  return result;
}

}  // namespace VMR9Control
