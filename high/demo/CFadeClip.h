#pragma once
// The fade clip: starts a screen fade in, a fade out or a plain colour for its life.
#include <cstdint>

#include "high/demo/CClip.h"

enum : uint8_t {
  FADE_CLIP_IN = 0,     // from the colour to clear
  FADE_CLIP_OUT = 1,    // from clear to the colour
  FADE_CLIP_COLOR = 2,  // the colour held
};

// A movie cutscene's fades lie in front of the movie.
constexpr int32_t FADE_CLIP_MOVIE_DEPTH = 0xFFFFF0;

class CFadeClip : public CClip {
 public:
  bool Start() override;
  void Update() override {}
  void End() override {}
  float GetLength() override { return mLife; }

  uint8_t mFadeType = FADE_CLIP_IN;
  uint8_t mRed = 0;
  uint8_t mGreen = 0;
  uint8_t mBlue = 0;
  float mLife = 60.0f;
};
