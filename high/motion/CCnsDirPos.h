#pragma once
// An aim constraint: turns a bone's primary axis toward a target (the bone's own axis, a stored
// or external position or direction) and its secondary axis toward an up target, within optional
// cone limits and by weights, and may move the bone to another origin.
#include <cstdint>

#include "high/motion/CConstraint.h"

// Target modes of the aim and up axes.
enum : int32_t {
  CNS_DIR_OWN = 0,           // the bone's own axis
  CNS_DIR_EXTERNAL_POS = 1,  // the position at the pointer
  CNS_DIR_STORED_POS = 2,
  CNS_DIR_STORED_DIR = 3,
  CNS_DIR_EXTERNAL_DIR = 4,  // the direction at the pointer
};

class CCnsDirPos final : public CConstraint {
 public:
  void Init();
  void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) override;

  int32_t mAimMode = CNS_DIR_OWN;
  int32_t mUpMode = CNS_DIR_OWN;
  int32_t mOriginMode = 0;   // 1 the position at the pointer, 2 the stored one, else the bone's own
  const FVECTOR* mpAim = nullptr;
  const FVECTOR* mpUp = nullptr;
  const FVECTOR* mpOrigin = nullptr;
  FVECTOR mAim{};
  FVECTOR mUp{};
  FVECTOR mOrigin{};
  uint8_t mAimLimit = 0;
  float mAimLimitCos = 0.0f;
  float mAimLimitSin = 1.0f;
  float mAimThreshold = 0.0f;
  uint8_t mUpLimit = 0;
  float mUpLimitCos = 0.0f;
  float mUpLimitSin = 0.0f;
  float mUpThreshold = 0.0f;
  float mAimWeight = 1.0f;
  float mUpWeight = 1.0f;
  int32_t mAimStatus = 0;    // 0 within the limit, 1 or 2 when the limit acted
  int32_t mUpStatus = 0;
};
