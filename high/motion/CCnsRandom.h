#pragma once
// Random jitter of a bone's scale, rotation and translation for a number of frames (or endlessly).
#include <cstdint>

#include "high/motion/CConstraint.h"

class CCnsRandom final : public CConstraint {
 public:
  void Init();
  // Jitters the bone's matrix; unless endless, counts the duration down and switches itself off
  // when it falls below 0.
  void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) override;

  float mScaleRange[3] = {0.1f, 0.1f, 0.1f};
  float mRotationRange[3] = {0.06283185f, 0.06283185f, 0.06283185f};  // 2 pi / 100
  float mTranslationRange[3] = {0.1f, 0.1f, 0.1f};
  float mDuration = 0.0f;   // frames; the owner sets it
  uint8_t mEndless = 0;
};
