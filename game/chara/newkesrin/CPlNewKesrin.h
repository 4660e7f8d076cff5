#pragma once
// Player character type 3: the rival swordsman made playable. He always carries the sword (11),
// the fists (12) and the thrown blade (13); a weapon mode picks which of them the attack commands
// use. Besides his attacks he summons spectral blades: single blades from commands that do not
// interrupt the current action, and a ring of four to six blades that circles him until he
// releases it. The player framework runs input, actions, damage and motion; this class binds its
// data, keeps its extra models, cloth, weapon state and charge effects, and turns the current
// attack id into an attack routine (AttackDispatch).
#include <cstdint>

#include "game/chara/newkesrin/CPl021ShlBase.h"
#include "game/chara/SCostumeCapsule.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerClass.h"
#include "game/world/CDrawShadow.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"
#include "high/work/CWorkRef.h"

class CPlayerWeapon;

class CPlNewKesrin : public CPlayer, public IPl021ShellOwner {
 public:
  CPlNewKesrin();
  ~CPlNewKesrin() override;

  // ---- The character's slots (CPlNewKesrin.cpp) ----
  void OnExit() override { Release(); }
  void CopyStatusTo(SPlayerStatus* status) override { StoreEquipSet(status); }
  void ApplyStyleAbilities() override { UpdateStyleAbility(); }
  void PreMoveHook() override { PruneShellRefs(); }
  void SetWeaponDrawEffect(int kind) override { SetSubModelColor(kind); }
  void SetWeaponDrawMode(int mode) override { SetSubModelDrawMode(mode); }
  void SetStatus(const SPlayerStatus* status) override { LoadEquipSet(status); }
  void Init() override;
  void UpdateAttachments() override { ResetCloth(); }
  void OnInput(int) override { UpdateWeaponState(); }
  void MoveCharacter() override { PostUpdate(); }
  void PostMoveForm() override { UpdateCloth(); }
  void DrawForm() override { DrawSubModels(); }
  void OnNotify(const SAttackStatus* status, IActor* other) override;
  void UpdateClothSetting() override { ApplyClothSetting(&mCostumeChain[0]); }
  bool AutoCombo(const SAttackData* row) override { return AutoComboType3(row); }
  void OnActionChange() override;
  void AttackDispatch(int phase) override;
  void Action18() override { Taunt(); }

  // ---- Equipment, abilities, set-up and release (CPlNewKesrin.cpp) ----
  void LoadEquipSet(const SPlayerStatus* status);
  void StoreEquipSet(SPlayerStatus* status) const;
  void UpdateStyleAbility();
  void InitBaseModel();
  void Release();
  // Drops the ring blades, target works and blade target whose works have ended.
  void PruneShellRefs();
  // True once Init has bound the character's data; false when the data were refused.
  bool IsDataBound() const { return mDataBound != 0; }
  // The smallest sizes of entries 9, 10 and 11 that this class reads from.
  static constexpr uint32_t kEntry9Size = 0x98;
  static constexpr uint32_t kEntry10Size = 0;
  static constexpr uint32_t kEntry11Size = 0x244;

  // ---- Shell commands (CPlNewKesrinShell.cpp) ----
  // One single blade for command character '2', '3' or '4'; refused during the cooldown and while
  // the ring is up.
  bool FireShell(int command);
  // The ring of 4..6 blades for 2000 of the gauge.
  bool SummonShellRing();
  // Kind 0 one blade, 1 all together, 2 all by the third release.
  void ReleaseShellRing(int kind);
  // The lock-on target into the target list; its position there, 255 without a target.
  uint8_t PushShellTarget();
  // The ring's blade count (4..6) and command character from the ability bits.
  int RingBladeCount() const;
  char RingCommand() const;
  // The per-frame part of the shells: cooldown, ring angle and release timer.
  void UpdateShellRing();
  // The ring angle's step this frame: +0xF8 degrees times the rate, in 16-bit units.
  static int16_t RingAngleStep(float degrees, float rate);

  // The names the player framework calls (command ids 50..52 are the characters '2'..'4').
  static bool FireShell(CPlayer* player, int command);
  static bool RaiseSwordRing(CPlayer* player);
  static bool LaunchSwordRing(CPlayer* player, int pattern);
  static void OnFormChange(CPlayer* player);
  static bool HasSummonedSword(const CPlayer* player);
  static uint8_t GetSwordEffect(const CPlayer* player);

  // What the blades read (IPl021ShellOwner).
  float GetShellParam(uint32_t offset) const override { return Param(offset); }
  SPl021RingView GetRingView() const override;
  bool GetShellTargetPos(int slot, FVECTOR* pos) const override;
  const CLockOnTarget* GetBladeTargetLock() const override;
  void SetBladeTarget(IActor* target) override;
  void OnRingShellGone(CPl021Shl01* shell) override;

  // Where the shells are made: the CPl021 shells; a test puts recorders in their place.
  struct SShellMaker {
    CWork* (*blade)(CPlayer* owner, int kind, int index, char command);
    void (*order)(CWork* blade, int order);
    CWork* (*thrown)(const FVECTOR& position, const FVECTOR& velocity, CPlayer* owner);
    CWork* (*cut)(const FVECTOR& position, const FVECTOR& direction, CPlayer* owner, uint8_t attackId);
    CWork* (*wave)(CPlayer* owner, const FMATRIX* boneMatrix, int16_t yaw);
  };
  static SShellMaker sShellMaker;
  static const SShellMaker kShellMaker;

  // ---- Models and cloth (CPlNewKesrinModel.cpp) ----
  void SetSubModelColor(int kind);
  void SetSubModelDrawMode(int mode);
  void ResetCloth();
  void PostUpdate();
  // The refill of the vitality under the game's refill switch.
  void RefillVitality();
  void UpdateCloth();
  void DrawSubModels();
  void UpdateHandParts();
  bool SetAccessoryTable(int bank, int number);

  // ---- Weapon state and taunt (CPlNewKesrinWeapon.cpp) ----
  void UpdateWeaponState();
  void UpdateWeaponTimers();
  void UpdateBladeReturn();
  void UpdateCharges();
  void Taunt();
  // The nearest live enemy within 10000 nearer than `reach` (3-D).
  bool EnemyWithin(float reach) const;
  // In attack a or b (the attack action with that id).
  bool InAttack(int a, int b) const;

  // ---- Attack dispatch and conventions (CPlNewKesrinAttack.cpp) ----
  float Param(uint32_t offset) const { return CharEntryF32(11, offset); }
  float Param9(uint32_t offset) const { return CharEntryF32(9, offset); }
  // Degrees of the parameter block into a 16-bit angle, rounded, through a 32-bit integer.
  static int32_t AngleUnits(float degrees);
  void Turn(uint32_t timeOffset);
  void GroundMove() { MoveOnFloorByMotion(mYaw, 1.0f); }
  // Move by motion unless locked on within `reach` of the target.
  void GroundMoveStopNear(uint32_t reachOffset);
  void AirMove(int16_t yaw) { MoveWithGravity(yaw, 1.0f); }
  bool Event(int k) const { return (mTrigger2 & 0x3F) == k; }
  bool MotionEnded();
  void Motion(int bank, int number, bool accessory, float start = -1.0f);
  bool HeldAttack() const;
  bool PressedAttack() const;
  float TargetDistance() const;
  void ChainAttack(int id, int8_t notify);
  void EndEffect(int number);
  void StopEffect(int number);
  CWork* EffectOnBone(int number, int bone, bool withLight);
  CWork* EffectAtSwordBone(int number);
  void StyleBonus(uint32_t reach, uint32_t memory, uint32_t points, uint32_t gauge);
  // The drop check: true when the attack became the dash fall (id 6) this frame.
  bool DropCheck();
  // The blade part of weapon 11: shown (0) or hidden (1).
  void Blade(int hide);
  // The hold bytes the sword weapon reads: the blade's and the sheath's.
  void Pose(int blade) { mTrigger1Value = static_cast<uint8_t>(blade); }
  void Poses(int blade, int sheath) {
    mTrigger1Value = static_cast<uint8_t>(blade);
    mTrigger0 = static_cast<uint8_t>(sheath);
  }
  // The effect matrix of the air moves: set from bone 0, then rebuilt around the kept translation.
  void StartEffectMatrix();
  void KeepEffectMatrix();
  CPlayerWeapon* WeaponOf(int weaponId) const;
  int SlotOf(int weaponId) const;
  // The dive pitch toward the target, kept within the band of two angles.
  int16_t DivePitch(uint32_t fixed, uint32_t low, uint32_t high);

  // ---- Sword (CPlNewKesrinSword.cpp) ----
  void SwordCombo1();
  void SwordCombo2();
  void SwordComboSheathe();
  void SwordDash();
  void SwordDashFall();
  void SwordSheatheSlash1();
  void SwordSheatheSlash2();
  void SwordRangedCut();
  void SwordAirSlash1();
  void SwordAirSlash2();
  // The cut of the ranged cut at its event 1.
  void CreateCut();
  // The dash shared by the sword (4, 5) and the blade (38, 39): the values by row.
  void DashRoutine(bool blade);
  void AirSlash(bool second);
  // The end of step 1 of the combo's sheathe and the drawing slashes: the sheathe motion 3/16
  // (with its accessory table and pose 16, the blade hidden where asked), the end of the step's
  // effect, effect 137 at the sword bone; step 2.
  void StartSheathe(int endEffect, bool hideBlade);
  // Their step 2: at the end effect 137 ends and neutral(5); else event 1 sets pose 1, event 2
  // gives the style bonus, and the move by motion.
  void SheatheStep(uint32_t reach, uint32_t memory, uint32_t points, uint32_t gauge);
  // The drawn blade between two events: event `on` sets work flag `flag`, event `off` clears it;
  // the blade shows while the flag is set.
  void BladeBetween(int on, int off, int flag);

  // ---- Fists (CPlNewKesrinFist.cpp) ----
  void FistCombo1();
  void FistCombo2();
  void FistCombo3();
  void FistDiveKick();
  void FistRisingKick();
  void FistRisingSpin();

  // ---- Thrown-blade weapon (CPlNewKesrinBlade.cpp) ----
  void BladeCombo1();
  void BladeCombo2();
  void BladeCombo3();
  void BladeCombo4();
  void BladeAirStrike();
  void BladeRising();
  void BladeRisingJump();
  void BladeDash();
  void BladeThrow();
  void BladeTurnSlash();

  // ---- Extra banks (CPlNewKesrinExtra.cpp) ----
  void ExSwordCombo1();
  void ExSwordCombo2();
  void ExSwordCombo3();
  void ExSwordAirStrike();
  void ExSwordRising();
  void ExSwordRisingJump();
  void ExSwordSlide();
  void ExVolley();
  void ExCombo1();
  void ExCombo2();
  void ExCombo3();
  void ExDive();
  void ExStrike();
  void ExBurst();
  void ComboStep(int bank, int number, uint32_t turn, uint32_t stopNear, bool accessory, bool poses);
  void ExSwordStep(int number, float glowFrom, float glowTo);
  void ExBankStep(int number, uint32_t turn, int startEffect, int startEffect2, bool endAtMotionEnd);

  // ---- The character's members ----
  static constexpr int kSubModels = 5;
  CDraw mSubModel[kSubModels];
  uint8_t mSubModelBound[kSubModels] = {};
  CDrawShadow mFormShadow[PL_FORM_NUM];
  CDrawShadow mSubShadow[kSubModels];
  CBone* mCostumeBones[39] = {};
  CCnsChain mCostumeChain[2];
  CBone* mFormBones[74] = {};
  CCnsChain mFormChain[3];
  FMATRIX mChainBase[3] = {};
  CCnsMatrix mFormCns[12];
  CCharTblMgr mAccessoryTbl;
  SMotionBank mAccessoryData[6] = {};
  // Per form kind 0, 4, 6 (records 0, 1, 2): the first bone of the form and, per extra part, its
  // extra model (-1 none), chain and chain matrix; kind 0 also the accessory model.
  struct SFormRecord {
    int32_t firstBone = 0;
    int32_t subModel[2] = {-1, -1};
    int32_t chain[2] = {-1, -1};
    int32_t chainMatrix[2] = {-1, -1};
    int32_t accessory = -1;
  };
  SFormRecord mFormRecord[3];
  // The bone collision of the costume chain.
  static constexpr int kCapsules = COSTUME_CAPSULES;
  uint8_t mCapsuleCount = 0;
  uint8_t mCapsuleShape[kCapsules][CNS_COLLISION_SHAPE_BYTES] = {};
  uint8_t mCapsuleEntry[kCapsules][CNS_COLLISION_ENTRY_BYTES] = {};
  FMATRIX mCostumeBase = {};
  CDrawUV mUvAnim;

  // Shell ring.
  uint8_t mShotIndex = 0;
  float mShotWait = 10.0f;
  uint8_t mRingOn = 0;
  CWorkRef mRing[6];
  int16_t mRingAngle = 0;
  float mReleaseTime = 0.0f;
  int32_t mReleaseMode = 0;
  uint8_t mRingCount = 0;
  uint8_t mRingShot = 0;
  int8_t mTargetSel = 0;
  uint8_t mTargetIndex = 255;
  const CLockOnTarget* mTarget[4] = {};
  CWorkRef mTargetWork[4];

  uint8_t mGlowOn = 0;
  uint8_t mFrameCount = 0;
  // The entry of mBladeTarget, valid while that actor lives: it is embedded in it.
  const CLockOnTarget* mBladeTargetLock = nullptr;
  CWorkRef mBladeTarget;
  uint8_t mBladeReturn = 0;
  float mBladeReturnTime = 0.0f;
  uint8_t mCharge[3] = {};
  float mChargeSe[3] = {};
  FVECTOR mEfcMatrixPos{};
  FMATRIX mEfcMatrix[2] = {};
  uint8_t mEfcMatrixSel = 0;
  // The volley's flag 3: a loop has started (no more lead-in effect).
  uint8_t mVolleyLooped = 0;
  // The taunt's flag D: the drawn blade shows.
  uint8_t mTauntFlagD = 0;
  uint8_t mDataBound = 0;
};

// The class record of character type 3 for CPlayer::Create.
extern const SPlayerClass gPlNewKesrinClass;
