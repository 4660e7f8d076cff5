#pragma once
// A light station (pillar) of the light-station boss's arena (type 32; its set number is the
// station index 0 to 6). Six stations of types 0 to 5 stand around the arena and the plain centre
// station (type 6) in its middle. The player lights a station by striking it; a lit station
// switches on the LIGHT set numbered 10 + its type and stays lit for a time the dynamic difficulty
// fixes, shaking harder as the time runs out; when all six are lit the centre lights too.
// The boss reads the lit byte every frame, writes itself into the attached-boss link, puts a
// station out by clearing the byte and clears the link when it goes; the link is a checked
// reference, so the station lets go by itself as soon as the boss's work is gone.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm031;

constexpr int SSS_BONE_NUM = 16;
constexpr int VURAZED_CENTRE = 6;
constexpr int VURAZED_LEVELS = 5;
constexpr int VURAZED_LIGHT_BASE = 10;

enum : uint8_t {
  VURAZED_SHAKE_OFF = 0,
  VURAZED_SHAKE_STEADY = 1,
  VURAZED_SHAKE_DECAY = 2,
};

struct SSVurazedParam {
  SSModelParam model;
  int32_t model2 = -1;
  int32_t type = -1;
  int32_t lightFlag = 0;
};

// One shake axis: +- amplitude, its sign flipping every few frames; a decaying shake loses
// `decay` x step of amplitude each `period` frames of flips.
struct SVurazedShake {
  float amplitude = 0.0f;
  float decay = 0.0f;
  float period = 0.0f;
  float periodTimer = 0.0f;
  float flipTimer = 0.0f;
  uint8_t negative = 0;
  uint8_t mode = VURAZED_SHAKE_OFF;

  void Start(uint8_t newMode, float amp, float decayPerStep, float periodFrames);
  void Stop() { mode = VURAZED_SHAKE_OFF; }
  // This frame's offset; the flip timer counts by `step` and restarts at flipFrames x step.
  float Step(float step, float flipFrames);
};

class CStageSetVurazed : public CActor, public CStageSet {
 public:
  CStageSetVurazed();
  ~CStageSetVurazed() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetVurazed* Create(const SStageSetPackages& packages, const SSVurazedParam& param);
  // The level of a dynamic difficulty value: below 300, 470, 700, 879 gives 0..3, else 4.
  static int LevelFor(float difficulty);
  static float LitTimeOf(int level);
  static int HitsToLightOf(int level);
  // The VURAZED set numbered n exists and is lit.
  static bool IsPillarLit(int n);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override {}
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  const FMATRIX* GetMatrix(int) override { return &mWorldMatrix; }

  int GetPillarType() const { return mPillarType; }
  int GetLevel() const { return mLevel; }
  int GetHitCount() const { return mHitCount; }
  float GetLitTime() const { return mLitTime; }
  int GetStep() const { return mStep; }
  const SVurazedShake& GetShakeX() const { return mShake[0]; }
  const SVurazedShake& GetShakeY() const { return mShake[1]; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  CDrawBase* GetDraw(int i) const { return mpDraw[i & 1]; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }
  // The attached boss while its work runs; the link is let go once the boss has gone.
  CEm031* AttachedBoss();

  // Written and read by the boss.
  uint8_t mLit = 0;
  TWorkRef<CEm031> mBoss;

 private:
  bool Moving() const { return mPillarType < VURAZED_CENTRE; }
  void ApplyLit(bool silent);
  void GoDark();
  void StepCentre();
  void StepOuter();
  void CountHit();
  void Toggle();
  float PlayerPlaceRate() const;
  void PlaySe(int number) const;

  int32_t mBoneNum = 0;
  CWorkPullBones<SSS_BONE_NUM> mBoneFrames;
  CBone* mpBones[SSS_BONE_NUM] = {};
  FMATRIX mLockOnMatrix{};
  CLockOnTarget mLockOn;
  float mYaw = 0.0f;
  float mLitTime = 0.0f;
  uint8_t mPillarType = 0;
  uint8_t mHitThisFrame = 0;
  uint8_t mStep = 0;
  int16_t mHitCount = 0;
  SVurazedShake mShake[2];
  CHeapFrame mDrawFrame[2];
  CDrawBase* mpDraw[2] = {};
  FMATRIX mWorldMatrix{};
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  float mDifficulty = 0.0f;
  int32_t mLevel = 0;
};
