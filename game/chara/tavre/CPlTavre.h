#pragma once
// Player character type 0: a melee-and-gun fighter with two melee weapons and three guns, a
// costume model with cloth and, while transformed, a form model per melee weapon. The same class
// serves as the split copy of the splitting style (player number 1). The player framework runs
// input, actions, damage and motion; this class binds its data, keeps its extra models and cloth,
// and turns the current attack id into an attack routine (AttackDispatch).
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/chara/SCostumeCapsule.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerClass.h"
#include "game/world/CDrawShadow.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"

struct SLoadOne;

class CPlTavre : public CPlayer, public IPl000ShellOwner {
 public:
  CPlTavre();
  ~CPlTavre() override;

  // ---- The character's slots (CPlTavre.cpp) ----
  void OnExit() override { Release(); }
  void CopyStatusTo(SPlayerStatus* status) override { StoreEquipSet(status); }
  void ApplyStyleAbilities() override { UpdateStyleAbility(); }
  void PreMoveHook() override {}
  void SetWeaponDrawEffect(int kind) override { SetSubModelColor(kind); }
  void SetWeaponDrawMode(int mode) override { SetSubModelDrawMode(mode); }
  bool IsMainPlayer() override { return HasShadow(); }
  bool CanUseStyleAction() override { return IsSplitIdle(); }
  void SetStatus(const SPlayerStatus* status) override { LoadEquipSet(status); }
  void Init() override;
  void UpdateAttachments() override { ResetCloth(); }
  void OnInput(int) override { UpdateWeaponState(); }
  void MoveCharacter() override { PostUpdate(); }
  void PostMoveForm() override { UpdateCloth(); }
  void DrawForm() override { DrawSubModels(); }
  void OnNotify(const SAttackStatus* status, IActor* other) override;
  void UpdateClothSetting() override { ApplyClothSetting(&mCostumeChain); }
  bool AutoCombo(const SAttackData* row) override { return AutoComboType0(row); }
  void OnActionChange() override;
  void AttackDispatch(int phase) override;
  void Action18() override { Taunt(); }

  // ---- Equipment, abilities, set-up and release (CPlTavre.cpp) ----
  void LoadEquipSet(const SPlayerStatus* status);
  void StoreEquipSet(SPlayerStatus* status) const;
  // Clears the superseded ability bits, grants the style level's bits and refreshes the
  // learned-attack set from the words.
  void UpdateStyleAbility();
  // The bits of the current style and level (style and level known).
  void GrantStyleAbility();
  bool HasShadow() const { return !IsSplitPlayer(); }
  bool IsSplitIdle() const;
  void InitBaseModel();
  // Fills the capsule records and entries of the six-capsule set (the one-capsule set replaces
  // record 0 for costumes 1 and 4).
  void InitCapsules();
  // The form of melee slot f (weapon kind `kind`): its shadow, its weapon-part models with their
  // shadows, the matrix constraints that carry them on the form and their cloth chains.
  void InitFormParts(int f, int kind, SLoadOne* file, int* nextSubModel, int* nextCns);
  // Frees the form bones from the matrix constraints of the parts.
  void DetachFormParts();
  void Release();
  // The event script's partner: a character of type 1 as the main player's second player.
  static void StartPartner();
  void SetPlayMode(int mode) { SetMode(mode); }
  // True once Init has bound the character's data; false when the data were refused.
  bool IsDataBound() const { return mDataBound != 0; }
  // The smallest sizes of entries 9, 10 and 11 that the routines read from.
  static constexpr uint32_t kEntry9Size = 0x2CC;
  static constexpr uint32_t kEntry10Size = 0x98;
  static constexpr uint32_t kEntry11Size = 0x6A8;

  // ---- Models and cloth (CPlTavreModel.cpp) ----
  void SetSubModelColor(int kind);
  void SetSubModelDrawMode(int mode);
  void ResetCloth();
  void PostUpdate();
  void UpdateCloth();
  void DrawSubModels();
  void UpdateHandParts();

  // ---- Weapon state and taunt (CPlTavreWeapon.cpp) ----
  void UpdateWeaponState();
  void Taunt();
  // The weapon-state steps, in the order UpdateWeaponState runs them.
  void UpdateWeaponTimers();
  void UpdateSwordRecall();
  void UpdateSwordCharge();
  void UpdateOrbVolley();
  void UpdateLaserLock();
  void UpdateGunCharge(uint8_t* stage, float* holdSe, uint8_t gunId);
  void UpdateIdleResets();
  // Ends the Sword charge effects (stop requests of both charge effects).
  void StopSwordCharge();
  // The random charge sound: 66, 67 or 68 each time the wait runs out.
  void ChargeSound(float* wait);
  // Enemies present for the Laser locks: the game's enemy-set controller is busy.
  static bool EnemiesPresent();
  // The style press of the weapon state: the style button pressed on the pad or the keyboard while
  // this frame's interact press is unused.
  bool IsStylePressed() const;

  // ---- Attack dispatch and conventions (CPlTavreAttack.cpp) ----
  void StartHoldWindow(int kind, float delay, float total, float interval);
  bool UpdateHoldWindow();
  // The bit number of the hold-window table; -1 for a character type without one.
  static int HoldWindowBit(int type, int kind, int rank, int stage);
  // The attack parameter block (entry 11) and the two tuning blocks.
  float Param(uint32_t offset) const { return CharEntryF32(11, offset); }
  // What the gun shells read of their owner: the gun-style counters and the parameter block.
  SPl000ShellStyle GetShellStyle() const override {
    return {mGunShotCount, mGunStyleShotCount, mShotGunShotCount, mShotGunSpinCount,
            mGunStale,     mGunStyleStale,     mShotGunStale};
  }
  float GetShellParam(uint32_t offset) const override { return Param(offset); }
  float Param9(uint32_t offset) const { return CharEntryF32(9, offset); }
  float Param10(uint32_t offset) const { return CharEntryF32(10, offset); }
  // Conventions shared by the routines.
  void Turn(uint32_t timeOffset);
  void GroundMove() { MoveOnFloorByMotion(mYaw, 1.0f); }
  void AirMove(int16_t yaw) { MoveWithGravity(yaw, 1.0f); }
  // The motion event of the frame (the latched event byte of the motion table, its low bits).
  bool Event(int k) const { return (mTrigger2 & 0x0F) == k; }
  bool HeldAttack() const;
  bool PressedShot() const { return IsPressed(PAD_SQUARE); }
  bool AutoContinue() const;
  float TargetDistance() const;
  // Switches to another attack id (the dispatcher runs it from the next frame).
  void ChainAttack(int id, int8_t notify, int mode);
  // Raises a mask in set A: the main player's word w, or the split copy's mask in its own first
  // word (3), whatever word the main player's mask goes to.
  static constexpr int kSplitTriggerWord = 3;
  void TriggerA(int word, uint32_t mask, uint32_t splitMask);
  // A mask with no split counterpart: raised in the main player's word by either player.
  void TriggerA(int word, uint32_t mask);
  void ScriptEffect(int number, int bone, bool alternate, int link);
  void Spark();
  CWork* EffectOnBone(int number, int bone, bool withLight);
  // The drop check: a drop ahead turns the attack into the dash fall (id 9) this frame.
  bool DropCheck();
  int EffectNo(int main, int split) const { return IsSplitPlayer() ? split : main; }

  // ---- Sword (CPlTavreSword.cpp) ----
  void SwordCombo();
  void SwordPlunge();
  void SwordLunge();
  void SwordLungeFall();
  void SwordRisingSlash();
  void SwordRisingJump();
  void SwordTurnSlash();
  void SwordChargeWave();
  void SwordRapidThrust();
  void SwordStyleLunge();
  void SwordExtraSlash();
  void SwordExtraThrust();
  // The Sword's weapon work twisted by the fraction of its held angle; false without one.
  bool TwistSword(float fraction);

  // ---- Gun and ShotGun (CPlTavreGun.cpp) ----
  void SetGunShotLayerMotion(float blend);
  void FireGun(uint8_t n, uint8_t kind, uint8_t radiusChoice, uint8_t noFlash);
  void GunMuzzleFlash(int n, int type, const FVECTOR* position);
  float SetGunStyleMotion(int n, float blend);
  bool UpdateGunStyleDir();
  void GunShot();
  void GunAirShot();
  void GunStyleShot();
  void GunStyleAirRain();
  void SetShotGunAimMotion(float blend, int sub);
  void FireShotGun(uint8_t kind, int16_t yawOffset);
  void ShotGunShot();
  void ShotGunAirShot();
  void ShotGunStyleSpinFire();
  void ShotGunStyleAirSpinFire();
  void ShotGunStyleDashShot();
  void ShotGunStyleBlast();
  // The gun-chain helpers of the shot routines.
  uint8_t GunBurstStart(bool second, int16_t* burst, bool shotGun);
  void AimTurn(float* timer, bool shotGun);
  // The first shot of a chain plays the gun's pose on the whole body first while the second
  // attribute word (the state flags) carries the chained-attack bit.
  bool WholeBodyFirstShot() const;
  static uint8_t BlendFrames(float frames);
  const FVECTOR* MuzzlePoint(FVECTOR* out) const;
  CPlayerWeapon* WeaponOf(int weaponId) const;
  int LevelOf(int weaponId) const;

  // The equipment record written back from a player; CPlVexa stores its record the same way.
  static void StoreEquipSetOf(const CPlayer* player, SPlayerStatus* status);

  // ---- Sword style-0 and the Fight dive (CPlTavreSwordStyle.cpp) ----
  void SwordThrow();
  void SwordStyleSlash();
  void SwordStyleAirDive();
  void FightAirDive();
  void SwordStyleStrike();
  void SwordStyleAirStrike1();
  void SwordStyleAirStrike2();
  void SwordStyleAirStrike3();
  void SwordStyleAirStrike4();
  void SwordCatch();
  void SwordStyleSpinHold();
  void SwordStyleSpin();
  // Degrees to a 16-bit angle: x 65536 / 360, 0.5 added, cut to a whole number (through int32_t).
  static int16_t AngleOfDegrees(float degrees);
  // Step 1 of the one-motion moves: turning; at the end neutral(blend), else the ground move.
  void SingleStep(uint8_t blend);
  // At the end neutral(blend), else the ground move (no turn).
  void NeutralOrMove(uint8_t blend);
  // Runs the motion: true on the frame it ends; else the ground move, false.
  bool AtEndElseMove();
  // The hold window's poll: the first report of 0 sets work flag `flag` (released) for good.
  void PollRelease(int flag);
  // The move of the repeat loops that pause one frame: the ground move, except on a frame whose
  // work flag `flag` is clear (the first of the step, or of a restart, which clears it); the flag
  // is set after it.
  void PausedMove(int flag);
  // The one-shot timer of the timed shots: while the sub-step is clear, timer 2 counts down by
  // the time rate; true once, on the frame it runs out (timer 2 = 0, sub-step set).
  bool CountDownOnce();
  // The air strike of ids 19-22 and the like: motion, turn to the target, ground speed and
  // vertical velocity with their accelerations, horizontal velocity cleared.
  void StartAirStrike(uint8_t bank, uint8_t motion, uint32_t turn, uint32_t speed, uint32_t vertical, bool toTarget);
  // Its step: landing check; at the end jump(blend); event 1 sets gravity -1.5; air move along
  // the yaw; a ground speed below `minSpeed` is cleared.
  void AirStrikeStep(uint8_t blend, int16_t yaw, float minSpeed);
  // The shared dive of ids 17 and 116.
  void StyleAirDive(uint8_t bank, uint8_t startMotion, uint8_t landMotion, bool toTarget);

  // ---- Nunchaku (CPlTavreNunchaku.cpp) ----
  void NunchakuCombo();
  void NunchakuComboFinish();
  void NunchakuHoldCombo();
  void NunchakuLeapAttack();
  void NunchakuLauncher();
  void NunchakuSpinAttack();
  void NunchakuStyleHoldCombo();
  void NunchakuStyleRising();
  void NunchakuStyleIceWave();
  void NunchakuStyleGroundStrike();
  void NunchakuStyleSpin();

  // ---- 2Sword (CPlTavreDualSword.cpp) ----
  void DualSwordCombo();
  void DualSwordComboFinish();
  void DualSwordRush();
  void DualSwordLauncher();
  void DualSwordUpperSlash();
  void DualSwordRisingSlash();
  void DualSwordHoldCombo();
  void DualSwordStyleStrike();
  void DualSwordStyleWave();
  void DualSwordStyleCross();
  void DualSwordStyleAirStrike();
  void DualSwordStyleDive();
  void DualSwordStyleAirSpin();
  // The XZ length of the collision push-back of this frame.
  float PushBack() const;

  // ---- Fight (CPlTavreFight.cpp) ----
  void FightCombo();
  void FightComboFinish();
  void FightRisingCharge();
  void FightRisingKick();
  void FightAirKick();
  void FightDashKick();
  void FightStyleBlast();
  void FightStyleRush();
  void FightStyleAirStrike();
  void FightStyleDive();
  void FightStyleAirRise();
  void FightStyleAirDive();
  // The release motion of a charge: short below +0x504, else charged at stage 0, full after.
  uint8_t ChargeRelease(uint8_t shortMotion, uint8_t charged, uint8_t full) const;
  // The Fight rise level of ids 117/118 (0 none, 1 charged, 2 full), read by ids 119 and 120.
  uint8_t mFightRiseLevel = 0;
  // The matrix ring of id 125: its effect stays where it was made.
  FMATRIX mMatrixRing[2] = {};
  uint8_t mMatrixRingIndex = 0;
  // ---- Guard release and Gun hold shot (CPlTavreGuard.cpp) ----
  void GuardRelease();
  void GuardReleaseAir();
  void GunHoldShot();
  // A running held object lying down within 24 (28 for types 12-15 and 24) of the held-target
  // point, with no Fight rise level: it is moved onto the point.
  bool IsHoldTargetInReach();
  // The bit number of the hold shot's mash table.
  static int HoldShotMashBit(int rank, int stage);
  void StartGuardRelease(bool air);
  void SpendGuardGauge();
  // The guard level as a row of the release motions (3 and above share one).
  uint8_t GuardMotionLevel() const;
  // Within 100 of the held-target point the player stands 50 before it along its yaw.
  void KeepCloseToHeld();
  // ---- Guitar (CPlTavreGuitar.cpp) ----
  void GuitarCombo1();
  void GuitarStrum();
  void GuitarHoldCombo();
  void GuitarRush();
  void GuitarDashSlash();
  void GuitarAirStrum();
  void GuitarStyleStrike();
  void GuitarStyleAirStrike1();
  void GuitarStyleAirStrike2();
  void GuitarStyleAirStrike(bool second);
  void GuitarStyleRepeat();
  void GuitarStyleSlam();
  void GuitarStyleChargeWave();
  void GuitarAirDive();
  void GuitarAirShot();
  void GuitarRest();
  // Attack 99 (the rest pose) from now, run at once.
  void StartGuitarRest();
  // Motion 6/5..6/8 by two random bits, blend 10.
  void SetGuitarRandomMotion();
  // The orb volley: StartGuitarOrbs creates orb 1, UpdateGuitarOrbs queues the rest and fires
  // them, answering false once the volley is over. Both run from UpdateWeaponState.
  void StartGuitarOrbs();
  bool UpdateGuitarOrbs();
  void CreateGuitarOrb();
  void RequestOrbs(uint8_t kind);
  // One line strike from hand 1 (bone 9) or hand 0 (bone 13); null when none was made.
  CWork* FireGuitarLine(int hand);
  bool GuitarInMeleeSlot() const;
  // The transformed Guitar stance (neutral plays the hover).
  bool GuitarStance() const;
  // The loop counters: the most loops while held, and the loops that always play.
  void LoadLoops(uint32_t maximum, uint32_t always);
  void HeldCheck();
  bool LoopAgain();
  bool MotionFlagBit() const;
  // The hold-window bit of the kind present while command slot 7 or 15 is in state 2.
  bool CheckWindowInput(int kind) const;
  int StrumVariant() const;
  void AimGuitarShot();
  uint8_t mOrbKind = 0;
  uint8_t mOrbSent = 0;
  uint8_t mOrbCount = 0;
  float mOrbInterval = 0.0f;
  float mOrbTimer = 0.0f;

  // ---- Point spin (CPlTavreSpin.cpp) ----
  void SpinAroundPoint();
  void SpinStep();
  // The yaw by the spin speed and the frame rate; the move yaw follows. Answers the turn.
  int16_t SpinTurn();
  void HoldOnSpinPoint();
  void StartSpinWindDown();
  bool HasSword() const;
  // The point spin's mash bit by stylish rank and stage.
  static int SpinMashBit(int rank, int stage);
  // Degrees to a 16-bit angle (to the nearest unit, through 32 bits) and back.
  static int16_t DegreesToAngle(float degrees);
  static float AngleToDegrees(int16_t angle);

  // ---- Laser, Rifle and VexaGun (CPlTavreLaser.cpp, CPlTavreRifle.cpp, CPlTavreVexaGun.cpp) ----
  void LaserMultiLockShot();
  void LaserAirMultiLockShot();
  void LaserStyleMuzzleFlash();
  void LaserStyleRain();
  void RifleShot();
  void RifleStyleShot();
  void RifleStyleSkyShot();
  void VexaGunShot();
  void VexaGunStyleMissiles();
  void VexaGunStyleThrow();
  void SetRifleAimMotion(uint8_t blend, int sub);
  void SetVexaGunAimMotion(uint8_t blend, int sub);
  // The multi-lock aim: takes a first lock when none is held, points the aim yaw at the first
  // locked target and answers the turn time (0.05 frames a degree).
  float LaserLockTurnTime();
  void LaserStanceEnd();
  void RifleStanceEnd();
  void VexaGunStanceEnd();
  // The whole-body aim motion of bank 11 or 12 with its sub column.
  void SetAimMotion(uint8_t bank, uint8_t blend, int sub);
  // (100, 0, 10) on the gun's tip; the position without one.
  FVECTOR GunMuzzle(int weaponId) const;
  // The lock-on target within the tolerance (degrees at the parameter offset), else 1500 ahead.
  FVECTOR AimPoint(const FVECTOR& muzzle, uint32_t toleranceOffset) const;
  // Gun steps 0 and 1 of the recoiling shots; true once gun step 2 runs.
  bool RecoilStart(uint32_t turnOffset);
  void FireRifle(uint8_t type, const FVECTOR& muzzle, const FVECTOR& aim);
  const FMATRIX* VexaGunBoneMatrix() const;
  // The slot holding the weapon; -1 when none does.
  int SlotOf(int weaponId) const;
  void LaunchMissile();

  // ---- The character's members ----
  static constexpr int kSubModels = 5;
  CDraw mSubModel[kSubModels];
  uint8_t mSubModelBound[kSubModels] = {};
  CDrawShadow mFormShadow[PL_FORM_NUM];
  CDrawShadow mSubShadow[kSubModels];
  CBone* mCostumeBones[39] = {};
  CCnsChain mCostumeChain;
  CBone* mFormBones[72] = {};
  CCnsChain mFormChain[4];
  FMATRIX mChainBase[4] = {};
  static constexpr int kFormCns = 16;
  CCnsMatrix mFormCns[kFormCns];
  // Per weapon kind 0..4 and the costume form (5): the form's first bone and, per chain (main,
  // alternative), the extra model (255 none), chain and chain-matrix index.
  struct SFormRecord {
    uint8_t firstBone = 0;
    uint8_t subModel[2] = {255, 255};
    uint8_t chain[2] = {255, 255};
    uint8_t chainMatrix[2] = {255, 255};
    uint8_t clothCount = 0;
  };
  SFormRecord mFormRecord[6];
  int8_t mGunShotCount = 0;
  int8_t mGunStyleShotCount = 0;
  uint8_t mGunStale = 0;
  uint8_t mGunStyleStale = 0;
  int8_t mShotGunShotCount = 0;
  int8_t mShotGunSpinCount = 0;
  uint8_t mShotGunStale = 0;
  // The bone collision of the costume chain: capsule records (kind 4, two ends and a radius in
  // the bone's space) and entries (tested capsule, bone, record), six or, for costumes 1 and 4,
  // one; the main chains of the Sword and Guitar forms use the six-capsule set on their own bones.
  static constexpr int kCapsules = COSTUME_CAPSULES;
  uint8_t mCapsuleCount = 0;
  uint8_t mCapsuleShape[kCapsules][CNS_COLLISION_SHAPE_BYTES] = {};
  uint8_t mCapsuleEntry[kCapsules][CNS_COLLISION_ENTRY_BYTES] = {};
  uint8_t mFormCapsuleShape[kCapsules][CNS_COLLISION_SHAPE_BYTES] = {};
  FMATRIX mCoatBase = {};
  float mRecallWait = 0.0f;
  float mGunIdle = 0.0f;
  float mShotGunIdle = 0.0f;
  float mGunStyleIdle = 0.0f;
  float mGunChargeSe = 0.0f;
  float mShotGunChargeSe = 0.0f;
  float mLockCharge = 0.0f;
  float mLockSeWait = 0.0f;
  float mSwordChargeSeWait = 0.0f;
  float mGunChargeSeWait = 0.0f;
  uint8_t mSwordCharge = 0;
  uint8_t mGunCharge = 0;
  uint8_t mShotGunCharge = 0;
  uint8_t mLockStage = 0;
  uint8_t mLockStyle = 0;
  uint8_t mLockFullShown = 0;
  uint8_t mGunBurst = 0;
  uint8_t mShotGunBurst = 0;
  uint8_t mRecallSeRequest = 0;
  int32_t mOrbState = 0;
  struct SHoldWindow {
    float delay = 0.0f;
    float interval = 0.0f;
    float total = 0.0f;
    float reload = 0.0f;
    uint8_t stage = 0;
    uint8_t kind = 0;
  };
  SHoldWindow mHoldWindow;
  uint8_t mDataBound = 0;
  // The gun routines' re-fire state: the press remembered and the clock since the shot started.
  uint8_t mShotRemembered = 0;
  uint8_t mStyleRemembered = 0;
  float mRefireClock = 0.0f;
  // The style-1 direction state: lead hand (0, 1; 2 redraws), the hands' directions, the last.
  uint8_t mLeadHand = 2;
  uint8_t mHandDir[2] = {};
  uint8_t mPrevDir = 0;
};

// The class record of character type 0 for CPlayer::Create.
extern const SPlayerClass gPlTavreClass;
