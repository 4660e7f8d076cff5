#pragma once
// The one-frame strike: a segment between two points with an effect at its start and one at
// every point where it ended.
#include "game/chara/shell/CPl000ShlBase.h"

constexpr int PL000_SHL0F_EFFECT = 649;
constexpr int PL000_SHL0F_FIRST_ROW = 31;

class CPl000Shl0f : public CPl000ShlBase {
 public:
  static CPl000Shl0f* Create(CPlayer* player, const FVECTOR* start, const FVECTOR* end);

  void Move() override;
  void Setup() override;

  FVECTOR mStart{};
  FVECTOR mEnd{};
  float mLife = 0.0f;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
};
