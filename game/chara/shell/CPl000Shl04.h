#pragma once
// The gun's visible bullet: 75 units a frame from the muzzle toward the aim point, with a glow
// and a trail. Types 0, 1 and 5 fly straight and stop at the first solid contact; types 2, 3, 4
// and 6 ricochet: after every contact and every 5 frames they re-aim at the nearest lock-on
// target, a limited number of times, each bounce 10 % faster and, after a hit, weaker.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/world/SAttackStatus.h"

class CAfterImage;

constexpr int PL000_SHL04_TYPES = 7;
constexpr float PL000_SHL04_SPEED = 75.0f;
constexpr float PL000_SHL04_LIFE = 300.0f;
constexpr float PL000_SHL04_REAIM = 5.0f;
constexpr float PL000_SHL04_BOUNCE_SPEEDUP = 1.1f;
constexpr uint32_t PL000_SHL04_MASK = 0x30F3F;

class CPl000Shl04 : public CPl000ShlBase {
 public:
  static CPl000Shl04* Create(CPlayer* player, const FVECTOR* start, const FVECTOR* aim, uint8_t shellType,
                             uint8_t gunLevel);

  void Move() override;
  void OnKillRequest() override;

  bool IsRicochet() const;
  const FVECTOR& GetVelocity() const { return mMove.velocity; }

  uint8_t mShellType = 0;
  uint8_t mGunLevel = 0;
  uint8_t mBounceCount = 0;
  uint8_t mBounceLimit = 0;
  uint8_t mHitFlag = 0;
  float mReaimTimer = 0.0f;
  float mLife = 0.0f;
  float mFlightSpeed = PL000_SHL04_SPEED;
  CEffectRef mEffect;
  TWorkRef<CAfterImage> mTrail;
  FVECTOR mStart{};
  FVECTOR mAim{};
  SAttackStatus mRow{};
  int32_t mRowNo = 0;

 private:
  bool SetUp();
  void FlyStraight();
  void FlyRicochet();
  void Bounce();
  void Reaim(bool contact);
  void Advance();
  void Impact();
  uint32_t TakeResult(int entry);
};
