// The fade clip.
#include "high/demo/CFadeClip.h"

#include "high/demo/CDemo.h"
#include "high/screen/CFadeControl.h"
#include "low/KernelAssert.h"

namespace {

// A fade is always opaque: the alpha of the script's colour is not used.
constexpr uint32_t kFadeAlpha = 128;

}  // namespace

// Hands the whole fade to the global fade control, which is why the clip has no work of its own in
// Update or End. Without a cutscene the plain calls are used, as in every mode but the movie one.
bool CFadeClip::Start() {
  if (!ScaleUsable()) return false;
  const CDemo* demo = GetDemo();
  const bool movie = demo != nullptr && demo->mMode == DEMO_MODE_MOVIE;
  const float length = mLife * mScale;
  // The fraction is dropped: life 45 at scale 0.5 gives 22 frames. A length of zero or less
  // becomes 0 before the unsigned conversion.
  const uint32_t frames = length > 0.0f ? static_cast<uint32_t>(length) : 0u;
  // Red lies in the lowest byte: red 255, green 128, blue 0 gives 0x800080FF.
  const uint32_t colour = mRed | mGreen << 8 | mBlue << 16 | kFadeAlpha << 24;
  switch (mFadeType) {
    case FADE_CLIP_IN:
      movie ? gpFadeControl->FadeInEx(colour, frames, FADE_CLIP_MOVIE_DEPTH) : gpFadeControl->FadeIn(colour, frames);
      break;
    case FADE_CLIP_OUT:
      movie ? gpFadeControl->FadeOutEx(colour, frames, FADE_CLIP_MOVIE_DEPTH) : gpFadeControl->FadeOut(colour, frames);
      break;
    case FADE_CLIP_COLOR:
      movie ? gpFadeControl->SetColorEx(colour, frames, FADE_CLIP_MOVIE_DEPTH) : gpFadeControl->SetColor(colour, frames);
      break;
    default:
      KernelAssert(false, "false", "high/CFadeClip", __LINE__);
      break;
  }
  return true;
}
