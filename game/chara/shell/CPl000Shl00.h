#pragma once
// The gun's hit-scan shot: one segment from the muzzle to the aim point that takes part in one
// collision pass, then puts out sparks where it met a solid body and ends.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/world/SAttackStatus.h"

constexpr int PL000_SHL00_TYPES = 10;
constexpr uint32_t PL000_SHL00_MASK = 0x30700;

class CPl000Shl00 : public CPl000ShlBase {
 public:
  // Shell type 0..9 picks the attack row; gun level 0..2 scales its damage.
  static CPl000Shl00* Create(CPlayer* player, const FVECTOR* start, const FVECTOR* end, uint8_t shellType,
                             int32_t gunLevel);

  void Move() override;
  // Style points under the type's key while the owner's gun counters allow; types 2 and 6 forward.
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  FVECTOR mStart{};
  FVECTOR mEnd{};
  float mLife = 0.0f;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  uint8_t mBigSpark = 0;
  uint8_t mShellType = 0;
  int32_t mGunLevel = 0;
  SAttackStatus mRow{};  // the type's row with the level's damage

 private:
  void SetUp();
};
