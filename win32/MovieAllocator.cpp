#include "win32/MovieAllocator.h"

#include "win32/WinGlyph.h"

#include <algorithm>
#include <cstring>

namespace VMR9Control {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

uint32_t PowerOfTwoAtLeast(uint32_t value) {
  uint32_t p = 1;
  while (p < value) {
    p <<= 1;
  }
  return p;
}

}  // namespace

CAllocator::CAllocator(int32_t* result, host::WindowHandle, host::GfxSystem*, host::GfxDevice* device,
                       MovieFrameCallbackFunc callback)
    : device_(device), callback_(callback) {
  // Until the picture size is known: the whole screen, behind everything (z 2).
  scene_.quad[0] = GsMovieVertex{-1.0f, 1.0f, 2.0f, kWhite, 0.0f, 0.0f};
  scene_.quad[1] = GsMovieVertex{-1.0f, -1.0f, 2.0f, kWhite, 0.0f, 1.0f};
  scene_.quad[2] = GsMovieVertex{1.0f, 1.0f, 2.0f, kWhite, 1.0f, 0.0f};
  scene_.quad[3] = GsMovieVertex{1.0f, -1.0f, 2.0f, kWhite, 1.0f, 1.0f};
  scene_.pageSize = 256;
  scene_.glyphs = glyphs_;
  if (result != nullptr) {
    *result = callback != nullptr ? MOVIE_S_OK : MOVIE_E_INVALIDARG;
  }
}

int32_t CAllocator::InitializeDevice(AllocationInfo* info, const uint32_t* bufferCount) {
  if (bufferCount == nullptr || info == nullptr) {
    return MOVIE_E_POINTER;
  }
  if (info->width == 0 || info->height == 0 || info->width > kTextureLimit || info->height > kTextureLimit) {
    return MOVIE_E_FAIL;
  }
  const uint32_t w = PowerOfTwoAtLeast(info->width);
  const uint32_t h = PowerOfTwoAtLeast(info->height);
  const float u = static_cast<float>(info->width) / static_cast<float>(w);
  const float v = static_cast<float>(info->height) / static_cast<float>(h);
  videoWidth_ = info->width;
  videoHeight_ = info->height;
  GsMovieVertex* q = scene_.quad;
  q[0].u = 0.0f;
  q[0].v = 0.0f;
  q[1].u = 0.0f;
  q[1].v = v;
  q[2].u = u;
  q[2].v = 0.0f;
  q[3].u = u;
  q[3].v = v;
  if (info->width == 512 && info->height == 448) {
    // The console's full picture: the whole screen.
    q[0].x = -1.0f, q[0].y = 1.0f;
    q[1].x = -1.0f, q[1].y = -1.0f;
    q[2].x = 1.0f, q[2].y = 1.0f;
    q[3].x = 1.0f, q[3].y = -1.0f;
  } else {
    // Other pictures are letterboxed: the top rows (16.2 % of the picture) are cut off, and the
    // rest is stretched to 7/6 of its share of the screen height.
    q[0].v = v * 0.162f;
    q[2].v = v * 0.162f;
    const float y = v * 0.838f * 1.1666666f;
    q[0].x = -1.0f, q[0].y = y;
    q[1].x = -1.0f, q[1].y = -y;
    q[2].x = 1.0f, q[2].y = y;
    q[3].x = 1.0f, q[3].y = -y;
  }
  for (GsMovieVertex& vertex : scene_.quad) {
    vertex.z = 0.0f;
  }
  info->width = w;
  info->height = h;
  info->flags |= ALLOC_TEXTURE_SURFACE;

  TerminateDevice();
  texture_.assign(static_cast<size_t>(w) * h, kBlack);
  capture_.assign(static_cast<size_t>(videoWidth_) * videoHeight_, kBlack);
  scene_.picture = texture_.data();
  scene_.textureWidth = w;
  scene_.textureHeight = h;
  return MOVIE_S_OK;
}

void CAllocator::TerminateDevice() {
  texture_.clear();
  scene_.picture = nullptr;
  scene_.textureWidth = 0;
  scene_.textureHeight = 0;
}

int32_t CAllocator::StartPresenting() const { return device_ != nullptr ? MOVIE_S_OK : MOVIE_E_FAIL; }

void CAllocator::TakeGlyphs() {
  std::fill(std::begin(scene_.pages), std::end(scene_.pages), nullptr);
  WinGlyphWork work{};
  // Every changed page; the last call (no page left) also resets the cache's entries.
  while (WinGlyphTakeWork(0, &work)) {
    if (work.page >= 0 && work.page < GS_MOVIE_GLYPH_PAGES && work.image != nullptr && work.size == 256) {
      scene_.pages[work.page] = work.image;
    }
  }
  uint32_t count = 0;
  while (count < kMaxGlyphs && WinGlyphTakeWork(1, &work)) {
    if (work.page < 0 || work.page >= GS_MOVIE_GLYPH_PAGES) {
      continue;
    }
    GsMovieGlyph& g = glyphs_[count++];
    g.page = static_cast<uint32_t>(work.page);
    g.quad[0] = GsMovieVertex{work.x0, -work.y0, 0.0f, work.color, work.u0, work.v0};
    g.quad[1] = GsMovieVertex{work.x0, -work.y1, 0.0f, work.color, work.u0, work.v1};
    g.quad[2] = GsMovieVertex{work.x1, -work.y0, 0.0f, work.color, work.u1, work.v0};
    g.quad[3] = GsMovieVertex{work.x1, -work.y1, 0.0f, work.color, work.u1, work.v1};
  }
  // The cache hands the newest glyph first; they are drawn oldest first.
  std::reverse(glyphs_, glyphs_ + count);
  scene_.glyphCount = count;
}

int32_t CAllocator::PresentImage(const host::MovieFrame* frame) {
  if (callback_ != nullptr) {
    callback_();
  }
  if (frame == nullptr || frame->pixels == nullptr || texture_.empty()) {
    return MOVIE_E_POINTER;
  }
  if (frame->width != videoWidth_ || frame->height != videoHeight_) {
    return MOVIE_E_INVALIDARG;
  }
  for (uint32_t row = 0; row < videoHeight_; ++row) {
    std::memcpy(&texture_[static_cast<size_t>(row) * scene_.textureWidth],
                frame->pixels + static_cast<size_t>(row) * videoWidth_, videoWidth_ * sizeof(uint32_t));
  }
  TakeGlyphs();
  if (MovieTakeCaptureTurn()) {
    std::memcpy(capture_.data(), frame->pixels, capture_.size() * sizeof(uint32_t));
  }
  const int32_t result = Gs_PresentMovieScene(device_, &scene_);
  if (result == MOVIE_ERR_DEVICELOST || result == MOVIE_ERR_DEVICENOTRESET) {
    return MOVIE_S_OK;  // the frame is dropped; the game's device check repairs the device
  }
  return result;
}

}  // namespace VMR9Control
