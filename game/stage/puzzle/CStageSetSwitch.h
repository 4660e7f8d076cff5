#pragma once
// The charge switch: hits fill three charges, two rotors turn faster, eight lamps light one by
// one and a hum quickens; full, it switches on and sets its event flag. Left alone it drains;
// while on its light pulses until the flag is cleared or its on duration runs out.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/effect/CEffectRef.h"
#include "high/model/CLightMgr.h"

class CEffectBase;

constexpr int SSSW_BONES = 14;
constexpr int SSSW_LAMPS = 8;
constexpr float SSSW_A_ON = 300.0f;
constexpr float SSSW_C_ON = 560.0f;

// "const": the set the switch is fixed to, and its joint.
struct SSSwitchParent {
  uint8_t on = 0;
  int32_t number = -1;
  int32_t joint = -1;
};

class CStageSetSwitch : public CActor, public CStageSet {
 public:
  CStageSetSwitch();
  ~CStageSetSwitch() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetSwitch* Create(const SStageSetPackages& packages, const SSModelParam& model,
                                 const SSSwitchParent& parent);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  void Start(int value) override { mEnabled = 1; }
  void Stop(int value) override;
  void SetFlagNo(int value) override { mFlagNo = static_cast<int16_t>(value); }

  // The on duration (event command 53); -1 none: the switch stays on until its flag is cleared.
  float mTimer = -1.0f;

  uint8_t IsOn() const { return mOn; }
  float GetCharge(int i) const { return mCharge[i % 3]; }
  bool IsLampLit(int i) const { return mLampHeight[i % SSSW_LAMPS] > 0.0f; }
  float GetRotor(int i) const { return mRotor[i & 1]; }
  float GetOnCountdown() const { return mOnCountdown; }
  int GetHumLevel() const { return mHumLevel; }
  int GetLightPreset() const { return mLightPreset; }
  const CLightSource& GetLight() const { return mLight; }
  // The glow colour of the lamps (R, G, B), by the room.
  static uint32_t LampColour(int room);

 private:
  void FullyOn();
  void SwitchOnEffects();
  void ChargeStep();
  void OnStep();
  void UpdateLampsAndRotors();
  void UpdateMatrices();
  void StartPreset(int preset);
  void ForgetEffects();
  void KillEffects();
  void PlaySe(int number);
  bool FlagSet() const;

  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mBaseMatrix{};
  FMATRIX mWorldMatrix{};
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  SSSwitchParent mParent;
  int16_t mFlagNo = -1;
  uint8_t mStep = 0;
  uint8_t mWait = 0;
  uint8_t mEnabled = 1;
  uint8_t mOn = 0;
  uint8_t mResetRequest = 0;
  uint8_t mDrainSoundPlayed = 1;
  uint8_t mLightBusy = 0;
  uint8_t mRising = 0;
  uint8_t mFalling = 0;
  uint8_t mPulseStep = 0;
  uint8_t mHumLevel = 3;
  int8_t mLightPreset = -1;
  float mDrainDelay = 0.0f;
  float mOnCountdown = 0.0f;
  float mHumTimer = 0.0f;
  float mCharge[3] = {};  // A, B, C
  float mRotor[2] = {};   // degrees
  float mLampHeight[SSSW_LAMPS] = {};
  uint8_t mLampGlowing[SSSW_LAMPS] = {};
  // Checked: the effects may end on their own.
  CEffectRef mEffect[3];
  CEffectRef mLamp[SSSW_LAMPS][2];
  CLightSource mLight;
  CLockOnTarget mLockOnTarget;
};
