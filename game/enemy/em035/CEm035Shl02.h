#pragma once
// One of the six ring swords of the swordsman boss's super move: they circle the boss, vanish,
// reappear in one of three formations (a fan above the boss, a ring around the player, a ring above
// the player), hold, and are launched one after another at the player. Four blows end a sword.
#include <cstdint>

#include "game/enemy/CEmVolumeShell.h"
#include "high/effect/CEffectRef.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm035;

constexpr int EM035_RING_SWORDS = 6;
constexpr float EM035_RING_FLIGHT = 300.0f;

enum : uint8_t {
  EM035_RING_INTRO = 0,
  EM035_RING_FAN,
  EM035_RING_LOW,
  EM035_RING_HIGH,
};

class CEm035Shl02 : public CEmVolumeShell {
 public:
  CEm035Shl02();
  ~CEm035Shl02() override;
  // Pooled in work list 9 with one bone for the ring sword's model (item 58); null when memory
  // runs out or the model has more than one joint.
  static CEm035Shl02* Create(CEm035* owner, int pattern, int index);

  void Move() override;
  void PreMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  // A blow of the player.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  void RunFormation();
  void Intro();
  void Fan();
  void Ring();
  void Launch();
  void Fly();
  void EndSword();
  // The timer falls by the step; true once it reached 0.
  bool TimerOut();
  void Flash();
  void Rearm(float time);
  void PlaceAroundBoss(uint16_t angle);
  void PlaceFan();
  void PlaceRing(uint16_t angle, float height, bool keepCentre);
  void UpdateMatrix();
  FVECTOR BossBone() const;

  // Checked: the boss may end and be freed while its swords circle. Its pre-move lets go of a boss
  // that has gone, so the rest of the frame reads the boss as the frame's start saw it.
  TWorkRef<CEm035> mBoss;
  CWorkPullBones<1> mBoneFrames;
  CBone* mpBones[1] = {};
  CDraw mDraw;
  CDrawShadow mShadow;
  CEffectRef mFlash;
  FMATRIX mMatrix;
  int32_t mIndex = 0;
  int32_t mPattern = 0;
  int32_t mHitCount = 0;
  uint32_t mHits = 0;  // both volumes' hit bits of the frame
  FVECTOR mCentre{};
  float mTimer = 0.0f;
  float mRearmTimer = -1.0f;
  uint16_t mRingAngle = 0;
  uint16_t mHeading = 0;
  uint8_t mBossRelative = 0;
  uint8_t mVisible = 0;
  uint8_t mLastShowBody = 1;
  uint8_t mRearm = 0;
  uint8_t mFormation = EM035_RING_INTRO;
  uint8_t mSubStep = 0;
  uint8_t mEndTimerSet = 0;
};
