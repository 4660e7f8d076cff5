#pragma once
// The gear arch: a turning gear with three arms 120 degrees apart; each arm has a body box and,
// when the gear starts active, an attack box that rests for a set time after each hit.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"

constexpr int SSGEAR_ARMS = 3;
constexpr int SSGEAR_BONES_MIN = 2;

struct SSGearParam {
  int16_t model = -1;
  float pos[3] = {};
  float rot[3] = {};  // degrees
  float fix = 0.0f;   // degrees per frame
  float interval = 0.0f;
};

class CStageSetGearArch : public CActor, public CStageSet {
 public:
  CStageSetGearArch();
  ~CStageSetGearArch() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetGearArch* Create(const SStageSetPackages& packages, const SSGearParam& param);
  // An angle in degrees as a 16-bit angle (65536 a turn): + 0.5, truncated, kept in 16 bits.
  static int16_t Angle16(float degrees);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void Setup() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }

  float GetAngle() const { return mAngle; }
  uint8_t IsPaused() const { return mPause; }
  const FMATRIX& GetArmMatrix(int i) const { return mArm[i % SSGEAR_ARMS]; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }

 private:
  void UpdateMatrices();

  uint8_t mActive = 1;
  uint8_t mPause = 0;
  uint8_t mStep = 0;
  uint8_t mAttacks = 0;  // the attack boxes were made
  float mPauseTimer = 0.0f;
  float mAngle = 0.0f;
  SSGearParam mParam;
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mWorldMatrix{};
  FMATRIX mArm[SSGEAR_ARMS] = {};
  CCollisionMgr mCollision;
  uint8_t mEntry[2 * SSGEAR_ARMS][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[2 * SSGEAR_ARMS][COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[SSGEAR_ARMS] = {};
  CCollision* mpAttack[SSGEAR_ARMS] = {};
};
