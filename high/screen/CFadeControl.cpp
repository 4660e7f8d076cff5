/*
 * Covers the whole picture with one colour whose alpha moves from a start to a target value. The
 * fade and hold calls only record colours, length and depth through Start, replacing a fade in
 * progress. Update then advances the time and draws the cover, so it has to keep running for a
 * fade to move or finish.
 */
#include "high/screen/CFadeControl.h"

#include "high/screen/CDrawPrim.h"
#include "high/work/CWorkRate.h"
#include "low/KernelStep.h"

constinit CFadeControl gFadeControl{};
IFadeControl* const gpFadeControl = &gFadeControl;

namespace {

constexpr uint32_t kRateMask = 0x87;
constexpr uint32_t kNoAlpha = 0x00FFFFFF;

}  // namespace

void CFadeControl::Reset() {
  mDone = 1;
  mStart = mCurrent = mTarget = 0;
  mElapsed = 0.0f;
  mDuration = 0.0f;
}

void CFadeControl::Start(uint32_t start, uint32_t target, uint32_t frames, int32_t depth) {
  mStart = mCurrent = start;
  mTarget = target;
  mElapsed = 0.0f;
  mDuration = static_cast<float>(frames);
  mDone = 0;
  mDepth = depth;
}

void CFadeControl::FadeInEx(uint32_t colour, uint32_t frames, int32_t depth) {
  Start(colour, colour & kNoAlpha, frames, depth);
}

void CFadeControl::FadeIn(uint32_t colour, uint32_t frames) { FadeInEx(colour, frames, FADE_DEFAULT_DEPTH); }

void CFadeControl::FadeOutEx(uint32_t colour, uint32_t frames, int32_t depth) {
  Start(colour & kNoAlpha, colour, frames, depth);
}

void CFadeControl::FadeOut(uint32_t colour, uint32_t frames) { FadeOutEx(colour, frames, FADE_DEFAULT_DEPTH); }

void CFadeControl::SetColorEx(uint32_t colour, uint32_t frames, int32_t depth) {
  Start(colour, colour, frames, depth);
}

void CFadeControl::SetColor(uint32_t colour, uint32_t frames) { SetColorEx(colour, frames, FADE_DEFAULT_DEPTH); }

void CFadeControl::Update() {
  KernelStep("CFadeControl::Update");
  // Tested before the step, so the end is flagged one update after the target is reached and
  // drawn; a zero length also ends here, before the division below.
  if (!(mElapsed < mDuration)) {
    mDone = 1;
  } else {
    const float t = mElapsed + gWorkRate.GetRate(kRateMask);
    mElapsed = t;
    if (t > mDuration) {
      mCurrent = mTarget;
    } else {
      // Only alpha is interpolated: from 0x80 to 0 over 10 frames, t = 5 gives 128 - 64 = 64.
      const int from = static_cast<int>(mStart >> 24);
      const int to = static_cast<int>(mTarget >> 24);
      const int alpha = from + static_cast<int>(static_cast<float>(to - from) * t / mDuration);
      mCurrent = (mCurrent & kNoAlpha) | static_cast<uint32_t>(alpha & 0xFF) << 24;
    }
  }
  const int16_t size[2] = {64, 256};
  SDrawPrimParam p{};
  p.size = size;
  p.rgba = mCurrent;
  p.otType = 5;
  p.otLevel = 15;
  p.alphaMode = 1;
  // Eight tiles 64 pixels wide span the 512-pixel drawing area.
  for (int i = 0; i < 8; ++i) {
    const int32_t at[4] = {i * 64, 0, mDepth, 0};
    p.xyz = at;
    gDrawPrim.DrawTile(&p);
  }
}
