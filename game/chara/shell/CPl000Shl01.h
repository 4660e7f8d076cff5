#pragma once
// The shotgun blast: a fan of 6, 8 or 10 segments from the muzzle toward a ring 2000 ahead (each
// pellet with its own attack number, so several can hit one body), and for most types two
// spheres in front of the muzzle. It lives for one collision pass.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

constexpr int PL000_SHL01_TYPES = 9;
constexpr int PL000_SHL01_VOLUMES = 16;
constexpr float PL000_SHL01_REACH = 2000.0f;
constexpr uint32_t PL000_SHL01_MASK = 0x30500;

class CPl000Shl01 : public CPl000ShlBase {
 public:
  // Shot level 0..2 gives 6, 8 or 10 segments (another level is reported and clamped); the end
  // vector is written back as the point 2000 along the line. Type 0..8 picks the rows.
  static CPl000Shl01* Create(CPlayer* player, const FVECTOR* start, FVECTOR* end, int32_t shotLevel,
                             uint8_t shellType);

  void Move() override;
  // Style points under the type's key while the owner's shotgun counters allow; type 7 forwards.
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  FVECTOR mStart{};
  FVECTOR mEnd{};  // as given (the yaw points at it)
  float mLife = 0.0f;
  int32_t mPellets = 0;
  uint8_t mList[PL000_SHL01_VOLUMES * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[PL000_SHL01_VOLUMES * COLLISION_SHAPE_BYTES] = {};
  uint8_t mShellType = 0;
  uint8_t mBigSpark = 0;

 private:
  void SetUp();
};
