#pragma once
// A sphere that follows the player's body: kind 0 while the player rides (action 34), kind 1 for
// one update, kind 3 (the transformation burst) from 5 to 10 frames after it was made. It counts
// plain frames: it never takes the time rate.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

class CPl000Shl05 : public CPl000ShlBase {
 public:
  // The position is only stored. Kind 0, 1 or 3; for kind 3 the row byte 0..7 (the committed
  // gauge units) picks the size and the attack row. Null when none is made.
  static CWork* Create(CPlayer* player, const FVECTOR* position, int kind, int units);

  void Move() override;

  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  FMATRIX mOffset{};
  FMATRIX mFollow{};  // the matrix the volume is attached to
  float mElapsed = 0.0f;
  uint8_t mShellKind = 0;
  uint8_t mRowByte = 0;

 private:
  bool SetUp(CPlayer* player);
  // The owner's position and move yaw, times the offset.
  void Follow(const CPlayer* player);
};
