#pragma once
// The player: the abstract base of the four playable characters. It is an actor in work list 5
// that owns what every character has in common: three model forms with their bone tables, the
// equipped weapon works, the motion tables of two main and two sub motion layers, the collision
// manager, the damage objects with vitality and transformation gauge, the style counter, the
// time-control effect, the key buffer of the split player, the 48 actions with their per-frame
// handlers, the pad input with its command matcher, and the shared movement routines. The
// character classes derive from it and fill its pure operations; they are created through
// gPlayerClass (game/player/SPlayerClass.h), which their code fills.
//
// A mission has one main player (player number 0); character type 0 can add a split player
// (player number 1) that replays the main player's input with a delay.
//
// Yaws are 16-bit angles (0x10000 a turn). "Time rate" is the work's effective speed, "frame time"
// the product of the global work rates of mask 0x87.
#include <cstddef>
#include <cstdint>

#include "game/world/CActor.h"
#include "game/world/CActorRef.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CPermitAttack.h"
#include "game/player/IPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/player/SAttackData.h"
#include "game/player/SPlayerStatus.h"
#include "game/player/CStylishCount.h"
#include "game/core/CTimeControl.h"
#include "high/motion/CBone.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsIK.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CKeyBuffer.h"
#include "high/work/CWorkRef.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CMotion.h"
#include "low/KernelCHeapFrame.h"
#include "low/Vu0.h"
#include "win32/WinPad.h"  // the pad bits

class CGameW;
class CLockOnTarget;
class IChainedBoss;
class CPlayerWeapon;
struct SCollisionPoly;
struct SPlayerReactData;

class CPlayer : public CActor, public IPlayer {
 public:
  // type: the character type, stored in the actor id.
  explicit CPlayer(int type);
  ~CPlayer() override;

  // ---- Creation and life (CPlayer.cpp) ----
  // Builds character type 0..3 into work list 5 with its bones; null for another type, a type
  // whose class is not built, or when memory or the 209 bone frames run out.
  static CPlayer* Create(int type, uint8_t splitFlag, int playerNo);
  void Setup(SPlayerStatus* status);
  // The actor set-up (nothing for the player) stays reachable beside the status set-up.
  using CActor::Setup;
  void BuildWeapons();
  void ResetPose();
  // Places the player (yaw in radians) and restarts its step machine: start kind 0 normal, 1
  // transformed, 2 appear.
  void SetStartPosition(const FVECTOR* position, float yaw, int startKind);
  // True before the first running frame; afterwards while the position lies inside the stage's
  // collision grid widened by 1000.
  bool IsInStage();
  void Destroy();
  void ReleaseDrawData();
  // The style buffer that character type 0 keeps outside style 5: room for a split player (its
  // object and every bone it creates), reserved in mSplitHeap; false (reported "pAdrs") without room.
  static uint32_t SplitHeapSize();
  bool ReserveSplitHeap();

  void Move() override;
  void OnExit() override {}
  void Draw() override;
  // The follower work (the shadow effect) goes with the player.
  void OnKillRequest() override { KillShadow(); }
  void PostMove() override;
  void PreMove() override;

  // Character slots.
  virtual void CopyStatusTo(SPlayerStatus* status) {}
  virtual void ApplyStyleAbilities() {}
  virtual void PreMoveHook() {}
  virtual void SetWeaponDrawEffect(int kind) {}
  virtual void SetWeaponDrawMode(int mode) {}
  virtual bool IsMainPlayer() { return true; }
  virtual bool CanUseStyleAction() { return true; }
  virtual void SetStatus(const SPlayerStatus* status) = 0;
  virtual void Init() = 0;
  virtual void UpdateAttachments() = 0;
  virtual void OnInput(int flags) = 0;
  virtual void MoveCharacter() = 0;
  virtual void PostMoveForm() = 0;
  virtual void DrawForm() = 0;
  virtual void OnNotify(const SAttackStatus* status, IActor* other) = 0;
  virtual void UpdateClothSetting() = 0;
  virtual bool AnswerFalse() { return false; }
  virtual bool AutoCombo(const SAttackData* row) { return false; }
  virtual void OnActionChange() {}
  virtual void AttackDispatch(int layer) = 0;
  virtual void Action18() = 0;

  // Actor slots: damage reception (CPlayerDamage) and the values below.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  // A landed hit's style points.
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;
  float GetDamageRate() override { return mDamageRate; }
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mStatusBlock.calc.hp; }

  // The status record into the player's fields and back (for the characters' SetStatus and
  // CopyStatusTo).
  void ReadStatus(const SPlayerStatus& status);
  void WriteStatus(SPlayerStatus* status) const;
  // A hit of one of the player's shells, booked under the shell's key.
  void AddStylishPoint(const SAttackStatus* status, float damage, float rateA, float rateB, uint64_t key,
                       uint8_t doubled, float memoryTime, bool checkFresh);

  // Status parameter n (0..209) and values of the character parameter block; out of range (of
  // the entry count or the loaded block): reported, 0.
  float StatusParam(int n) const;
  // The status parameters are the floats of entry 9 of the character's main package (status
  // parameter n at byte 4n), bound by every character's Init once its entries are.
  void BindStatusParam() {
    mpStatusParam = mpCharEntry[0];
    mStatusParamSize = mCharEntrySize[0];
  }
  uint8_t CharParamU8(uint32_t offset) const;
  float CharParamF32(uint32_t offset) const;
  int32_t CharParamI32(uint32_t offset) const;
  // The movement row: walk, run, turn, run-start, acceleration and run-up of the normal body (0)
  // or while a form kind is requested (1).
  float MoveRowF32(int value) const;
  int16_t MoveRowTurn() const;
  // Value n of the jump row of the current jump type and air kind.
  float JumpValue(int n) const;

  // ---- Actions (CPlayerAction.cpp) ----
  void SetAction(int id);
  void SetActionKind(int id);
  void ChangeAction(int id);
  void SetActionNeutral(uint8_t blend);
  void SetActionGunStance(uint8_t blend, bool withMotion);
  void SetActionShoot(int mode);
  void SetActionLand();
  void SetActionJump(int type, uint8_t blend, float vy, float gravity, bool noMotion = false);
  void SetActionAttack(int action, int8_t notify, int mode);
  void SetActionWallRun(int kind, int refill);
  void SetActionWall(int kind);
  void SetActionRecover(int kind);
  // The restart after a death continued from the restart point: gauges, forms and slots back to
  // their start, vitality full.
  void ResetForRetry();
  void SetActionAppear(const FVECTOR* position, int16_t yaw, int16_t kind);
  void SetAirActionCount(int kind);
  void ClampAirShotCount(uint8_t mode);
  // Stores and answers the action speed of the current form (1.0 when not transformed).
  float CalcDreadfireSpeed();
  // Runs the current attack at `factor` times the form's action speed (a factor below 1.0 counts
  // as 1.0) until the attack id changes.
  void SetAttackSpeed(float factor);
  // The motion speed of the frame: time rate x the motion's factor (x the attack's action speed).
  void UpdateMotionSpeed();
  int8_t GetAttackId() const { return mAction == eActAttack ? mAttackId : 0; }
  uint32_t GetActionAttr() const { return mActionAttr; }
  void SetActionAttr(uint32_t bits) { mActionAttr |= bits; }
  void ClearActionAttr(uint32_t bits) { mActionAttr &= ~bits; }
  // The state flags are the second word of an action's attribute record (0x2 airborne, 0x10000
  // an attack chain runs); the attack handlers read them as that.
  void SetStateFlag(uint32_t bits) { mStateFlags |= bits; }
  void ClearStateFlag(uint32_t bits) { mStateFlags &= ~bits; }
  float AddDreadfireGauge(float amount, bool force);
  float SubDreadfireGauge(float amount, int reason);
  float SubVitality(float amount);
  void RegenVitality();
  void SetStageData(const void* block) { mpStagePlayerData = block; }
  bool RequestLaunch();
  void SetWallRequest(uint8_t kind) { mWallRequest = kind; }
  // The seize of a holder of `kind`; `catchMotions` are the holder's motions the seized player
  // plays (null none). The ticket, or 0 when refused.
  int16_t BeginCaught(int kind, const SMotionBank* catchMotions);
  int16_t SetCaughtState(int kind, uint8_t ticket, uint8_t releaseKind, uint8_t holdState);
  int16_t IsCatchable();
  int16_t TryCatch(int arg);
  uint8_t EndCaught(bool force);
  // The main move's end of a seize of kind 2 whose holder did not report this frame.
  void UpdateCaught();

  // ---- Per-frame move (CPlayerMove.cpp) ----
  void Enter();
  void MoveMain();
  void Stop() { mStep[0] = 3; }
  void DispatchAction();
  void ResetExtras();
  // The split player's delayed input (style 5 with the gauge drain, and mode 3).
  void SplitInputStep(bool drainGauge);

  // ---- Motion (CPlayerMotion.cpp) ----
  // The requests pass their overrides on to the character tables: start frame (-1 the table's),
  // interpolation on, loop (0 off; 2 and 255 the table's) and interpolation frames (255 the table's).
  void SetMotionData(int mode);
  // Binds the character's attack-status tables by motion bank and the delayed burst's records
  // (PlayerAttackStatus.h), then the collision manager with the main file's collision list and
  // shapes and the table of bank 0.
  void InitCollision();
  void SetMotion(uint8_t bank, uint8_t number, float start = -1.0f, uint8_t interpolation = 255, uint8_t loop = 255,
                 uint8_t frames = 255);
  // The speed factor of the main motion now playing: it holds while that motion plays (a restart
  // of the same motion too) and returns to 1.0 when another one starts.
  void SetMotionSpeedFactor(float factor) {
    mMotionSpeedFactor = factor;
    mSeenMainMotionId = mMainMotionId;
  }
  void SetMotionLayer1(uint8_t bank, uint8_t number, float start = -1.0f, uint8_t interpolation = 255,
                       uint8_t loop = 255, uint8_t frames = 255);
  void SetMotionLayer0(uint8_t bank, uint8_t number, float start = -1.0f, uint8_t interpolation = 255,
                       uint8_t loop = 255, uint8_t frames = 255);
  void SetSubMotion(uint8_t bank, uint8_t number, float start = -1.0f, uint8_t interpolation = 255,
                    uint8_t loop = 255, uint8_t frames = 255);
  void SetSubMotionLayer1(uint8_t bank, uint8_t number, float start = -1.0f, uint8_t interpolation = 255,
                          uint8_t loop = 255, uint8_t frames = 255);
  void SetSubMotionLayer0(uint8_t bank, uint8_t number, float start = -1.0f, uint8_t interpolation = 255,
                          uint8_t loop = 255, uint8_t frames = 255);
  int UpdateMotion();
  int UpdateMotionLayer1();
  int UpdateMotionLayer0();
  int UpdateSubMotion();
  int UpdateSubMotionLayer1();
  int UpdateSubMotionLayer0();
  void ReadMotionTriggers(int layer);
  void ClearMotionTriggers();
  float GetMotionFrame(int layer);
  int GetMotionState(int layer);
  void BuildWorldMatrix();
  uint8_t UpdatePose(const FMATRIX* matrix);

  // ---- Movement and sub-routines (CPlayerSub.cpp) ----
  void MoveWithGravity(int16_t yaw, float scale);
  void MoveWithGravityClamp(int16_t yaw, float vyLimit, float speedLimit);
  void MoveAlongYaw(int16_t yaw);
  void MoveOnFloor(int16_t yaw);
  void MoveWithGravityByMotion(int16_t yaw, float scale);
  void MoveOnFloorByMotion(int16_t yaw, float scale);
  void AddMotionTrans(int mode);
  void MoveAirByStick();
  void LoadJumpParams();
  void UpdateGlide();
  bool CheckDropAhead(int16_t yaw, bool high);
  void ClearVelocity();
  void ClearVelocityXZ();
  void ClearVelocityAxis(int axis);
  void SetVelocity(int axis, float value, float accel);
  void SetSpeed(float speed, float accel) {
    mGroundSpeed = speed;
    mGroundAccel = accel;
  }
  void ClearSpeed() { SetSpeed(0.0f, 0.0f); }
  // The lift-off of the rising attacks: horizontal velocity and ground speed cleared, the vertical
  // velocity with its acceleration, the air actions refilled (kind 0), the player in the air.
  void LiftOff(float velocity, float accel);
  // The landing check of the air attacks: falling onto ground ends the attack in the landing (true).
  bool LandingCheck();

  int GetStickState() const;
  int16_t GetStickYaw() const;
  int16_t GetStickYawDelta() const;
  int16_t CalcYawToPos(const FVECTOR* pos) const;
  float DistanceTo(const FVECTOR* pos) const;
  bool IsFacing(const FVECTOR* pos) const;
  bool IsYawWithin(const FVECTOR* pos, int16_t range, int16_t offset) const;
  bool IsHeightNear(float height, float range) const;
  void TurnStep(int16_t* angle, int16_t* remaining, int16_t maxStep);
  void SetLockTurn(float frames, int16_t step);
  void StartTurn(int16_t speed, float time, bool fromStick, bool force);
  void StartTurnToTarget(int16_t speed, float time, int mode);
  bool UpdateTurn();
  bool UpdateTurnToYaw(int16_t yaw);

  int GetBoneTop() const { return mCurForm * PL_FORM_BONES; }
  const FMATRIX* GetBoneMatrix(int index) const;
  CBone* GetFormRootBone() const { return mpBone[GetBoneTop()]; }
  const FMATRIX* GetWeaponTipMatrix(int weaponId) const;
  CBone* GetWeaponBone(int weaponId, int index) const;
  int32_t GetWeaponState(int weaponId) const;
  void SetWeaponState(int weaponId, int32_t state);
  bool SelectWeapon(int weaponId, bool gun);
  bool SetNewWeapon(int id);
  int32_t GetFormWeaponKind() const { return mFormWeaponKind[mCurForm]; }
  int8_t GetFormWeaponSlot() const;
  int CountMultiLock() const;
  CLockOnTarget* GetMultiTarget(int slot, FVECTOR* out) const;
  bool GetLockOnPos(FVECTOR* out) const;
  void SetBodyPushWeight(uint8_t value);

  void SetPadVibe(int level);
  void StopPadVibe();
  void SetShadowMode(int mode);
  void SetShadowModeNow(int mode);
  void SuspendShadow();
  void SetDrawMode(int mode);
  void SetDrawEffect(int kind, uint32_t color, float value);
  void UpdateDrawEffect();
  void StartBoneSway(int skip, float value);
  void InitLookAt();
  void UpdateLookAt();
  void BindFootChains();
  void PlaceFeet();
  void UpdateDelayedBurst();
  bool IsBurstDone() const { return mBurstFlag == 0 || mBurstTimer <= 0.0f; }
  bool ConsumeWallRequest();
  bool IsInteractPressed() const;
  void UseInteract() { mInteractUsed = 1; }
  void AddStyleExp(float amount);
  float GetStyleExpLimit() const;

  // ---- Pad input and commands (CPlayerCommand.cpp) ----
  void UpdatePadInput();
  // This frame's pad words of the port this player reads (the main player's port 0 with the
  // keyboard's words; a split player that controls itself port 1): the port, or -1 for none.
  int ReadPadWords(uint16_t* on, uint16_t* old) const;
  // A logical button pressed this frame, read from the pad itself: for those who ask before the
  // move has read the pad into the player's record.
  bool IsPressedNow(uint16_t button) const;
  void HoldInputYaw();
  // 1 when a command fired.
  int UpdateCommand();
  bool IsCommandEnabled(int no, int condition) const;
  bool MatchCommand(SCommandWork* work, const SCommandData* entry, const SCommandStep* pattern);
  int MatchCommandStep(SCommandWork* work, const SCommandStep* step);
  float GetCommandTime(int no) const { return mCommandWork[no].timer; }
  bool IsCommandOn(int no) const { return (mCommandWork[no].flags & 1) != 0; }
  bool IsCommand(int no) const { return (mCommandBits[no >> 5] >> (no & 31) & 1) != 0; }
  void ClearCommandCharge(int no);
  void ResetCommand(int no);
  void ResetMashCommands(uint16_t button);
  // The eleven command records that follow a button (Triangle, Square or Circle) start over.
  void ResetButtonCommands(uint16_t button) { ResetMashCommands(button); }
  void ResetInput();
  int GetStickSector() const { return GetStickSectorToYaw(mYaw); }
  int GetStickSectorToYaw(int16_t yaw) const;
  int GetStickForeBack() const;
  void StartButtonMash(int reserved, uint16_t goal);
  int GetMashScore() const;
  bool UpdateButtonMash(uint8_t* score);
  // The logical button b newly pressed, held or released (pad words or keyboard).
  bool IsPressed(uint16_t button) const;
  bool IsHeld(uint16_t button) const;
  bool IsReleased(uint16_t button) const;
  // The lock-on button (R1) is held.
  bool IsLockOnHeld() const { return IsHeld(PAD_R1); }

  // ---- Later parts: input checks, forms, style actions, damage, guard, gun aim, handlers ----
  void CheckInput();
  bool CheckGround(float offset);
  // The floor below the player (probed from 130 above): the floor height, point, polygon and
  // attribute; without one the floor height is 1000 below the player.
  bool CheckFloorHeight();
  // A ray of the length along the yaw; on a hit the dot product of its direction with the hit
  // normal and the polygon.
  bool CastWallRay(const FVECTOR* from, float length, int16_t yaw, float* cosine, SCollisionPoly* hit, uint32_t mask);
  // The ground below a point (polygons of the player side ignored); false without scenery or ground.
  static bool ProbeGround(const FVECTOR* point, FVECTOR* ground, SCollisionPoly* poly);
  uint8_t SetFormRequest(int on);
  int16_t ApplyForm(uint8_t withMotion, uint8_t bank, uint8_t number);
  void SetForm(int on, bool keepMotion);
  bool ReapplyActionMotion(bool flag);
  void TransformEffect(int kind);
  float CalcDamageRate();
  void EndTimeControl(int forced);
  void EndSplit(int onlyIfRunning);
  void PlaySplitEffect(int end);
  // ---- Input checks, forms, style actions, attack selection, automatic combos ----
  // (CPlayerCheck, CPlayerForm, CPlayerStyleAction, CPlayerAttack, CPlayerAutoCombo)
  // Each check answers true when it started an action (which ends the frame's input check).
  bool CheckFall();
  bool CheckTaunt();
  bool CheckQueuedAction();
  // The checks of the current action, in its priority order.
  bool CheckActionList();
  bool CheckStopOnNeutral();
  bool CheckWalk();
  bool CheckStop();
  bool CheckAttackMove();
  bool CheckAttackShoot();
  bool CheckJump();
  bool CheckEnemyStep();
  bool CheckRideEnemy();
  bool CheckFlight();
  bool CheckAirHike();
  bool CheckWallKick();
  bool CheckGunAim();
  bool CheckStanceEnd();
  // Cross during a slot-5 buffer window keeps the jump for 30 frames.
  void CheckJumpBuffer();
  bool CheckFlightList();
  bool CheckRollWallRun();
  // The hover ends: jump type 7 with the flight cooldown and the air shots reloaded.
  void SetActionJumpType7();
  // The body stands on another body (pushed up by the collision frame this frame).
  bool StandsOnBody() const;
  // The angle of the floor polygon's normal above the horizontal (radians): pi/2 for a level
  // floor, 0 for a wall.
  float GetFloorSlope() const;
  bool GetCeilingHeight(const FVECTOR* from, float length, float* height);
  bool CheckWallAhead(float maxCosine, bool ownYaw);
  bool CheckWallSide(float maxCosine);
  // Five rays 80 apart along the wall, ending 300 along it from the point.
  bool CheckWallAlong(const FVECTOR* from, int16_t alongYaw, int16_t toWallYaw);
  bool CheckWallClimb();
  // 0 none, 1 entered fast travel, 2 left it.
  int HoverSteer(int flag);
  // Turns the move yaw toward the stick, sets the walk or run speed and moves with gravity; 1 or 2
  // when the run starts or stops; nothing in the dead zone. A non-zero flag turns the body with
  // the move yaw.
  int SteerByStick(int flag);

  bool CheckDreadfire();
  bool CheckStyleAction();
  void CheckKeyDelay();
  bool CheckWeaponChange();
  bool CheckWeaponChangeType3();

  bool CheckAttack();
  bool LaunchAttack(const SAttackData* row, bool buffered);
  bool LaunchGunAttack(const SAttackData* row);
  bool CheckAttackInput(const SAttackData* row, bool* fired);
  bool CheckAttackWeapon(int kind, uint8_t weapon, uint8_t argument) const;
  bool CheckAttackForm(const SAttackData* row) const;
  bool CheckAttackAir(const SAttackData* row) const;
  bool CheckAttackChain(const SAttackData* row, bool* buffered);
  bool CheckAttackExtra(const SAttackData* row);
  bool CheckCommandCond(uint32_t code) const;
  int GetCondState(uint32_t code);
  bool CheckCharCommand(int index);
  // The command of a character command map index at the current style rank (-1 out of range).
  int GetCharCommand(int index) const;
  bool IsLearned(int id) const { return (mLearned[(id & 0xFF) >> 5] >> (id & 31) & 1) != 0; }
  void SetLearned(int id, bool on);
  // The learned-attack set of character types 1 to 3: the ability words in force, bit n of the
  // eight words being attack id n.
  void LearnAbilities() {
    for (int i = 0; i < 8; ++i) mLearned[i] = mAbility[i];
  }

  bool CheckTargetCond(int kind);
  int GetTargetRange(int mode);
  // The automatic-combo hooks of character types 0 and 3; their classes' AutoCombo forwards here.
  bool AutoComboType0(const SAttackData* row);
  bool AutoComboType3(const SAttackData* row);

  const SAttackData* mpAttackData = nullptr;  // the character's attack table (ends with kind 5)
  uint32_t mLearned[8] = {};                  // one bit per attack id
  uint8_t mBufferedAttack = 0;                // 0 none
  uint8_t mWeaponFormChanged = 0;             // character 3's weapon set was changed for it
  uint8_t mStyleMoveUses[5] = {};             // ids 181, 182; character type 3's moves 60..62
  uint8_t mCharCommandLatch = 0;              // a map command during a slot 7/15 buffer window; cleared
                                              // by an action change
  FVECTOR mExtraPoint{};                      // where an attack goes: a room post, a held enemy
  CActorRef mRideEnemy;                       // the ridden or held enemy
  uint8_t mJumpBuffer = 0;
  float mJumpBufferTimer = 0.0f;
  SCollisionPoly mSavedFloorPoly{};
  uint8_t mStuckCount[2] = {};
  FVECTOR mGroundPoint[2] = {};               // the last and the previous ground points
  float mWallRunTimer = 0.0f;
  uint8_t mHoverFast = 0;
  uint8_t mSteerRun = 0;  // the stick steering runs (1) or walks (0)
  float mHoverTimer = 0.0f;
  float mDtChargeTimer = 0.0f;
  uint8_t mDtChargeState = 0;
  uint8_t mTransformToggled = 0;
  float mTimeControlSpeed = 0.0f;
  // The automatic combo.
  int32_t mAutoDecision = 0;
  uint8_t mAutoRunning = 0;
  uint8_t mAutoAttackStarted = 0;  // a route's step started the attack that runs; the handlers read it
  uint8_t mAutoRange = 0;
  uint8_t mAutoRoute = 0;
  uint8_t mAutoStep = 0;
  uint8_t mAutoWeapon = 99;
  uint8_t mFollowUpId = 0xFF;
  uint8_t mFollowUpKind = 0;
  int32_t mAutoStepParam = 0;
  int32_t mAutoWeapon2 = 99;
  float mAutoTimer = 0.0f;
  uint8_t mAutoCounter = 0;

  void Die(const SAttackStatus* status, IActor* attacker);
  void SetDamageParam(int index);
  void UpdateGuardLevel();
  bool SetActionGuard(int kind, int startKind);
  void ResetDamageState();
  int CalcAimRow();
  int CalcGunAim(int layer);
  uint16_t SetGunShotMotion(int layer, uint8_t blend, bool query);
  // The action handlers (ground and air moves, gun actions, guard, evasion, style, reaction and
  // event actions, forms and hovering, the damage action).
  void ActNeutral();
  void ActRunStart();
  void ActRun();
  void ActJump();
  void ActJumpRise();
  void ActAirJump();
  void ActLand();
  void ActAirborne();
  void ActGunStance();
  void ActGunWalk();
  void ActGunMove();
  void ActGunStop();
  void ActSideJump();
  void ActSideJumpMove();
  void ActGuard();
  void ActGuardHit();
  void ActKnockBack();
  void ActRoll();
  void ActAirRoll();
  void ActDash();
  void ActTimeControl();
  void ActSplit();
  void ActVanish();
  void ActNotify();
  void ActWallRun();
  void ActWallKick();
  void ActEnemyStep();
  void ActRide();
  void ActRideJump();
  void ActTransform();
  void ActHoverIdle();
  void ActHoverMove();
  void ActHoverAim();
  void ActHoverStart();
  void ActLaunch();
  void ActWallChange();
  void ActRecover();
  void MoveDamage();
  void ActDeath();
  void ActCaught();
  void ActAppear();
  // The upper-body handlers of the gun actions.
  void UpperGunStance();
  void UpperGunWalk();
  void UpperGunMove();

  // ---- Action handlers: aim and handler state ----
  // The aim pitch (0 low, 2 high; the split player 1 while the blend is below 0.5) with the aim
  // blend; the pitch from bone 3 of the form to the lock-on target (0x4000 level, more is up).
  int CalcAimPitch();
  int16_t AimPitchToTarget();
  uint8_t mResumeFlag = 0;       // character type 3: a single sword asks the standing action for the
                                 // shot pose (1; 2 once it plays); 0 on every frame outside it
  uint8_t mRideGun = 0;          // the ride's gun was fired
  float mRideTimer = 0.0f;
  int32_t mVanishKind = 0;       // 1 special costume, 2 plain, 3 long reach
  FVECTOR mVanishStart{};        // distance, height, duration, starting vy of a vanish
  float mGuardCharge = 0.0f;
  int32_t mDeathKind = 0;        // how the player died (the getting-up and death motions)

  // ---- Accessors other code uses ----
  IActor* GetActor() { return this; }
  int GetCharType() const { return mId; }
  int GetPlayerNo() const { return mPlayerNo; }
  bool IsSplitPlayer() const { return mPlayerNo == 1; }
  uint8_t GetHoldFlag() const { return mHoldFlag; }
  int GetActionKind() const { return mActionKind; }
  CStylishCount* GetStylishCount() { return &mStylishCount; }
  float GetYaw() const { return mVector[0].y; }
  const FMATRIX* GetWorldMatrix() const { return &mWorldMatrix; }
  uint32_t GetStateFlags() const { return mStateFlags; }
  void SetMode(int mode) { mMode = mode; }
  void SetEventAreaNo(int area) { mEventAreaNo = area; }
  int GetCurrentForm() const { return mCurForm; }
  uint8_t GetTransformedFlag() const { return mTransformedFlag; }
  // The actor vectors: rotation (radians), velocity (y the vertical velocity) and acceleration
  // (y the gravity).
  FVECTOR& Rotation() { return mVector[0]; }
  FVECTOR& Velocity() { return mVector[1]; }
  FVECTOR& Accel() { return mVector[2]; }
  // The time rate (the work's effective speed) and the frame time of the global rates.
  float TimeRate() const { return mSpeed; }
  static float FrameTime();
  // The game is frozen by an event (the mediator's event lock).
  static bool IsEventLocked();

  // ---- Fields ----
  uint8_t mSplitFlag = 0;  // 1 for the split player; blocks pad vibration
  int32_t mPlayerNo = 0;
  int32_t mDrawMode = 0;   // 0 hidden (the waiting split player), 1 normal, 2 late ordering layer
  int32_t mEventHidden = 0; // set by the room's events: 0 shown, 1 hidden, 2 its effects removed
  FVECTOR mPrevPos{};
  FVECTOR mScale{1.0f, 1.0f, 1.0f, 1.0f};
  FMATRIX mWorldMatrix{};
  CPlayer* mpSelf = this;
  CDraw mForm[PL_FORM_NUM];
  CModel* mpFormModel[PL_FORM_NUM] = {};  // the models the forms' tables move
  CModel* mpSharedModel = nullptr;        // the model the sub tables move
  CBone* mpBone[PL_BONE_TABLE] = {};
  int32_t mBoneFrameNum = 0;
  CHeapFrame mBoneFrame[PL_BONE_FRAME_MAX];
  CMotion mSharedMotion;
  CCnsIK mFootIK[2];
  float mAimBlend = 0.0f;
  float mMotionSpeed = 1.0f;
  float mMotionSpeedFactor = 1.0f;
  // The attack speed factor with the attack id it belongs to (0: none) and the action speed the
  // motions play at while that attack runs.
  float mAttackSpeedFactor = 1.0f;
  uint8_t mAttackSpeedId = 0;
  float mActionSpeed = 1.0f;
  const SMotionBank* mCaughtValue = nullptr;  // the holder's motions while seized; null none
  const void* mpStagePlayerData = nullptr;
  SMotionBank mMotionBank[PL_MOTION_BANK_NUM] = {};
  // The character's attack-status tables by motion bank.
  const SAttackStatus* mpAttackTable[PL_MOTION_BANK_NUM] = {};
  int32_t mAttackTableCount[PL_MOTION_BANK_NUM] = {};

  // Motion ids: bank x 256 + number.
  uint16_t mLayer0MotionId = 0;
  uint16_t mMainMotionId = 0;
  uint16_t mPrevLayer0MotionId = 0;
  uint16_t mPrevMainMotionId = 0;
  uint16_t mSeenMainMotionId = 999;
  uint8_t mFormSwitched = 0;
  uint8_t mBlendAllowed = 1;
  int32_t mSubState = 0;         // 0 main layers only, 1 bone links, 2 sub layers blended in
  uint8_t mTrigger0 = 0;         // set 0 trigger 0
  uint8_t mTrigger1Value = 0;    // low 6 bits of trigger 1
  uint8_t mTrigger1Flags = 0;    // its high 2 bits
  uint8_t mPrevTrigger1Value = 0;
  uint8_t mTrigger2 = 0;         // the event byte (latched with bit 6)
  uint8_t mPrevTrigger2 = 0;
  uint8_t mTrigger3 = 0;         // the cloth setting
  uint8_t mTrigger4 = 0;         // the action handlers' event trigger, seen one frame
  uint8_t mSet1Triggers[CHARTBL_TRIGGER_BYTES] = {};
  int32_t mSlotState[PL_SLOT_STATES] = {};

  int32_t mShadowMode = 0;
  int32_t mPendingShadowMode = 0;
  TWorkRef<CWork> mShadow;      // the shadow effect work (the actor's follower); it may end on its own
  int32_t mDrawEffect = 7;
  float mDrawEffectTimer = 0.0f;
  uint32_t mDrawEffectColor = 0;
  CCnsDirPos mLookAt;
  float mLookAtWeight = 0.0f;
  FVECTOR mLookAtTarget{};
  CCnsRandom mSway[PL_FORM_NUM];
  CLightSource mLight;

  const uint8_t* mpCharParam = nullptr;  // air refills, movement rows, jump rows
  uint32_t mCharParamSize = 0;
  const uint32_t* mpActionAttrTable;     // 48 x {attribute, state flags}
  const void* mpCharParam2 = nullptr;
  const uint8_t* mpStatusParam = nullptr;  // status parameters 0..209 (f32)
  uint32_t mStatusParamSize = 0;         // bytes

  // Action state.
  int32_t mAction = eActNone;
  int32_t mPrevAction = eActNone;
  int32_t mActionKind = eActNone;
  int32_t mUpperState = 0;
  uint8_t mActStep = 0;
  uint8_t mActSubStep = 0;
  uint32_t mUpperStep = 0;       // the upper-body and attack handlers' step (low byte)
  uint8_t mStartKind = 0;        // 0 normal, 1 transformed, 2 appear
  uint8_t mActionFlag = 0;
  float mActionTimer[2] = {};
  uint32_t mActionAttr = 0;
  uint32_t mStateFlags = 0;
  uint32_t mPrevStateFlags = 0;
  float mLean = 0.0f;            // the roll of the rotation (radians)
  uint8_t mActionScratch[2] = {};
  int32_t mActionWork[2] = {};
  uint8_t mNeutralBlend = 0;

  int32_t mFormKind = 0;         // form kind request: 0 none, 1, 2
  int32_t mReqForm = 0;
  int32_t mCurForm = 0;
  int32_t mTransformKind = 0;    // the transformed form kind: the damage and speed row
  int32_t mFormWeaponKind[PL_FORM_NUM] = {-1, -1, -1};
  uint8_t mFormChanged = 0;
  int32_t mHoverRequest = 0;
  int32_t mMode = 0;             // 0 normal, 1 forced transformation, 2 wall surface, 3 split replay
  uint8_t mHoldFlag = 0;
  uint8_t mNoDeathFlag = 0;
  uint8_t mDeathFlag = 0;       // set when a hit killed the player (the enemies read it)
  uint8_t mTransformedFlag = 0;
  uint8_t mCostumeExtra = 0;
  uint8_t mCostume = 0;
  uint8_t mCostumeSpecial = 0;   // costumes 3, 4, 5 and 7
  uint8_t mInteractUsed = 0;
  float mDtGauge = 0.0f;
  float mDtGaugeMax = 0.0f;
  float mDtChargeDisplay = 0.0f;  // not 0 while the transformation button charges the gauge
  uint8_t mDtChargeUnits = 0;
  int32_t mEventAreaNo = -1;

  // Timers (frames, never below 0). By the frame time: hit-stop and one cooldown.
  float mHitStop = 0.0f;
  float mFrameCooldown = 0.0f;
  // By the time rate.
  float mTransformCooldown = 0.0f;
  float mCooldown2 = 0.0f;
  float mRecoverTimer = 0.0f;
  float mAirMoveTimer[2] = {};   // the flight and enemy-step cooldowns
  float mEvadeTimer = 0.0f;
  float mStyleCooldown = 0.0f;
  float mSwitchCooldown[2] = {}; // melee and gun switching
  float mStyleBonusTimer = 0.0f;
  uint8_t mFrameCounter = 0;     // counts to 100 and stays
  uint8_t mTimerFlag = 0;
  float mTimer = 0.0f;
  float mGuardPressTimer = 0.0f;  // 0 on a Circle press, counting up while held, 99 when not held
  float mTimeSoundTimer = 0.0f;
  float mSplitCountdown = 0.0f;
  uint8_t mTimeControlFrame = 0; // 1 while the time control runs: it owns the player-side rate
  float mRoomSoundTimer = 0.0f;
  float mGlideTimer = 0.0f;
  uint8_t mMoved = 0;            // the position moved this frame
  float mFrameFloat = 0.0f;      // a per-frame value cleared unless kept
  uint8_t mFrameFloatKeep = 0;

  // Movement: the ground speed and its acceleration.
  float mGroundSpeed = 0.0f;
  float mGroundAccel = 0.0f;

  // Yaw state.
  int16_t mYaw = 0;
  int16_t mTargetYaw = 0;
  int16_t mTurnSpeed = 0;
  int16_t mTurnRemain = 0;
  int16_t mStickYawCam = 0;      // stick yaw relative to the camera
  int16_t mLockYaw = 0;
  float mTurnTimer = 0.0f;
  float mStickHalfAngle = 45.0f; // the front half-angle of the stick sectors, from the player data
  uint8_t mLockFlag = 0;
  FVECTOR mLockOnPos{};

  // Air actions and attacks.
  uint8_t mAirCount[3] = {};     // A, B, C
  uint8_t mAirFlag = 0;
  uint8_t mAirCount4 = 0;
  float mAirFloat = 0.0f;
  int32_t mAirGuardState = 0;
  int8_t mAttackId = 0;
  int8_t mPrevAttackId = 0;
  uint8_t mGunAttackCount = 0;   // also the air-shot counter
  uint8_t mMeleeAttackCount = 0;
  uint8_t mThirdAttackCount = 0;
  uint8_t mAttackCount = 0;      // attacks since SetAirActionCount, the air jump or the wall moves
  int8_t mLastGunId = -1;
  int8_t mLastMeleeId = -1;
  int32_t mGunStance = 0;
  int32_t mGunStanceKind = 2;    // 0 moving, 2 standing
  int32_t mAimRow = 5;
  int32_t mJumpType = 4;         // 0 forward, 1 and 3 sides, 2 back, 4 in place; 5-8 falls and drops
  int32_t mAirKind = 0;          // the jump rows: 0 normal, 2 air hike, 4 wall kick, 8 side roll (+1: Cross held)
  float mRepeatMultiplier = 1.0f;  // written by the attack handlers with its attack id
  int8_t mRepeatAttackId = 0;
  uint8_t mLaunchRequest = 0;  // a gimmick asked for the launch (action 41); the input checks start it
  uint8_t mWallRequest = 255;
  int32_t mWallKind = 0;
  int32_t mPrevWallKind = 0;
  float mWallSurface = 0.0f;     // the wall plane's coordinate in mode 2
  float mWallPitch = 0.0f;       // degrees
  float mWallRoll = 0.0f;
  uint8_t mBurstFlag = 0;
  float mBurstTimer = 0.0f;
  const SAttackStatus* mpBurstStatus = nullptr;  // the delayed burst's records by difficulty class
  int32_t mBurstStatusCount = 0;

  // The seize record.
  int32_t mCatchKind = 0;
  uint8_t mCatchTicket = 0;
  uint8_t mHoldState = 99;
  uint8_t mPrevHoldState = 99;
  uint8_t mReleaseKind = 0;
  uint8_t mCatchChanged = 0;

  uint32_t mAbility[PL_ABILITY_WORDS] = {};
  uint32_t mAbilityBase[PL_ABILITY_WORDS] = {};
  float mDamageRate = 1.0f;
  float mFloorHeight = 0.0f;
  FVECTOR mFloorPoint{};
  SCollisionPoly mFloorPoly{};  // the polygon of the last ground probe
  uint8_t mGroundAttr = 0;       // its surface attribute, the ground record the character tables read
  uint8_t mFloorFound = 0;
  CDamage mDamage;
  CDamageCalc mDamageCalc;
  SDamageParam mDamageParam{};
  SPlayerStatusBlock mStatusBlock{};
  int32_t mStatusIndex = 0;
  SDamageResult mDamageResult{};
  CPermitAttack mPermitAttack;
  CCnsDirPos mLookAt2;
  CTimeControl mTimeControl;
  CKeyBuffer mKeyBuffer{sizeof(SPlayerInput)};
  int32_t mKeyDelayLevel = 0;
  CHeapFrame mSplitHeap;
  TWorkRef<CPlayer> mSplitPlayer;  // the split copy or the partner; checked: it may end first
  uint8_t mOwnControl = 0;       // the split player reads pad port 1
  int8_t mWeaponIdInHand = -1;
  int8_t mWeaponId[PL_WEAPON_SLOTS] = {-1, -1, -1, -1, -1};
  int32_t mMeleeSlot = 0;
  int32_t mGunSlot = 2;
  CPlayerWeapon* mpWeapon[PL_WEAPON_SLOTS] = {};
  CPlayerWeapon* mpExtraWeapon = nullptr;
  int32_t mWeaponState[PL_WEAPON_SLOTS] = {4, 4, 4, 4, 4};
  int32_t mWeaponLevel[PL_WEAPON_SLOTS] = {};
  float mWeaponTimer[PL_WEAPON_SLOTS] = {};  // a thrown weapon comes back to the hand at 0
  uint8_t mWeaponBookkeeping[20] = {};
  int32_t mWeaponForm = 0;         // character type 3: its weapon set 0..2 in use
  int32_t mWeaponFormPending = 0;  // the set its weapon switch chose last
  int32_t mStyle = 0;
  int32_t mWallRunKind = 2;
  int32_t mStyleState = 0;       // the guard latch in style 3, the split state in style 5
  int32_t mStyleLevel = 0;
  float mStyleExp = 0.0f;
  uint8_t mRollCount = 0;
  // The time control of the time style (style 4) is active: the enemies that slow down with the
  // player's time read it. Another time effect taking over (an enemy's time stop) clears it.
  uint8_t mTimeControlHold = 0;
  uint8_t mSplitHold = 0;        // the split is active (both players)
  uint8_t mStyleReady = 0;
  CStylishCount mStylishCount;
  uint8_t mStyleCombo[4] = {0, 0, 99, 99};  // the combo record kept with the style counter
  CCharTblMgr mMainTbl[PL_FORM_NUM][2];
  CCharTblMgr mSubTbl[2];
  CCollisionMgr mCollision;

  // Pad input.
  SPlayerInput mInput{};
  uint32_t mCommandBits[2] = {};
  uint8_t mMashResult = 0;
  int32_t mStickQuad = 4;        // left-stick quadrant: 0 up, 1 left, 2 down, 3 right, 4 none
  int32_t mPrevStickQuad = 4;
  uint16_t mMashCount = 0;
  uint16_t mMashGoal = 0;
  uint16_t mCameraYaw = 0;
  uint16_t mHoldYawRef = 0;
  float mHoldYaw = 0.0f;         // 1.0 while the input yaw is held
  SCommandWork mCommandWork[PL_COMMAND_NUM] = {};

  // The attack-hit flag and the attack that hit (the damage part's).
  uint8_t mAttackHitFlag = 0;

  // The attack handlers' work fields: each handler sets what it uses; none keeps a meaning from
  // one attack to the next. mGunStep (step, sub-step) is cleared by every action change.
  uint8_t mGunStep[2] = {};
  int16_t mWorkCount[5] = {};
  uint8_t mWorkFlag[3] = {};
  float mWorkTimer[6] = {};
  int16_t mWorkYaw[4] = {};      // 0 the move yaw, 1 the air yaw
  uint8_t mPartnerFlag = 0;      // a partner character plays beside the main player
  // Entries 9, 10 and 11 of the character's main data package: two tuning blocks and the attack
  // parameter block (floats addressed by byte offset). Null and 0 until the character binds them.
  static constexpr int kCharEntryFirst = 9;
  static constexpr int kCharEntryNum = 3;
  const uint8_t* mpCharEntry[kCharEntryNum] = {};
  uint32_t mCharEntrySize[kCharEntryNum] = {};
  // The float at a byte offset of entry 9, 10 or 11; outside the entry (or another entry):
  // reported, 0.
  float CharEntryF32(int entry, uint32_t offset) const;
  // Binds entries 9, 10 and 11 of the character's main package, each at least its needed size
  // (0: any size, or none). When one is missing or short, none stays bound, the message is
  // reported under the caller's source name and false comes back.
  bool BindCharEntries(const uint32_t (&needed)[kCharEntryNum], const char* source,
                       const char* message = "character data entries 9..11 missing or short");
  // Item n of the loaded main package of a character type; null (size 0) when it is absent or empty.
  static void* MainPackageItem(int type, int item, uint32_t* size);

  // ---- Lock-on, damage reception and guard (CLockOnTarget.cpp, CPlayerDamage.cpp, CPlayerGuard.cpp) ----
  // Lock-on, once a frame from CheckInput: the gun stance, the candidate update and the target.
  void UpdateLockOn();
  // The first of the player data's three (range, half-angle) searches along the yaw that hits.
  CLockOnTarget* FindLockOnTarget(FVECTOR* out, int16_t yaw);
  // The target (its position) becomes the locked one with the lock yaw toward it; null unlocks.
  void TakeLockOnTarget(CLockOnTarget* target, const FVECTOR* position);
  void AimAtLockOn();
  void AimAtLockOnNow();
  void SetGunStance(float timer);
  bool SelectStanceGun();
  void CheckLockOnChange();
  // The player data that the lock-on, the damage reactions and the guard read (delivered with
  // each character); zeros until the character gives its block.
  const SPlayerReactData& ReactData() const;
  // Damage reception.
  void AddDamageTotal(float taken);
  void SetDamageReaction(IActor* attacker, const SAttackStatus* status, int kind);
  void SetHitDirection(const SAttackStatus* status);
  void PlayHitEffect(const SAttackStatus* status);
  void PlayHitSpark(const SAttackStatus* status, IActor* attacker, int variant);
  void PlayDamageVoice();
  void ChargeDreadfireGauge(float value);
  void SetReactionGroup(int group);
  // Guard and release.
  int CheckRelease(const SAttackStatus* status, IActor* attacker, const FVECTOR* part);
  void StartReleaseAttack(int result);
  int GetGuardOutcome(const SAttackStatus* status, IActor* attacker, const FVECTOR* part);
  bool IsAttackerFacing(const SAttackStatus* status, IActor* attacker) const;
  bool ApplyGuard(const SAttackStatus* status, IActor* attacker, const FVECTOR* part);
  bool GuardDamage(const SAttackStatus* status, IActor* attacker, const FVECTOR* part, int set, bool guardBreak);
  bool UpdateGuardHold();

  float mStanceHoldTimer = 0.0f;   // keeps the gun stance after the lock-on button is released
  uint8_t mLockOnDone = 0;         // the lock-on update ran this frame
  uint8_t mL3Latch = 0;
  int8_t mStanceGunId = -1;
  CLockOnTarget* mpLockTarget = nullptr;
  IActor* mpLockActor = nullptr;
  const SPlayerReactData* mpReactData = nullptr;
  // The status blocks the character's data gives (84 bytes each), chosen by SetDamageParam.
  const uint8_t* mpStatusBlocks = nullptr;
  int32_t mStatusBlockCount = 0;
  int32_t mGuardOutcome = 6;       // 6: the last hit went through
  int32_t mReleaseResult = 3;      // 3: no release
  CActorRef mAttacker;             // the last hit's attacker (a shell ends as it hits)
  const SAttackStatus* mpHitStatus = nullptr;
  int16_t mHitYaw = 0;
  uint8_t mReactionKind = 0;
  uint8_t mReactionGroup = 0;
  uint8_t mDamageStep = 0;
  int16_t mDamageBlend = 0;        // the neutral blend the damage action ends with
  int32_t mDownFlag = 0;
  int16_t mGetUpLatch[3] = {};     // quick recovery, landing-phase 2 and phase 3 frames
  float mDamageTimer = 0.0f;       // held by enemy 43
  float mBurnTimer = 0.0f;
  float mGuardInvulTimer = 0.0f;
  int32_t mStyleActionRequest = 0; // 0 none, 1 guard (also the character's), 2 time control, 3 split
  float mReleaseTimer = 0.0f;      // since the current release attack started (the characters keep it)
  int32_t mGuardClass = 0;         // 0 late, 3 just, 4 normal, 5 hold
  int32_t mGuardKindArg = 0;
  uint8_t mGuardStartKind = 0;
  int32_t mAirGuardRequest = 0;
  float mGuardGauge = 0.0f;
  uint8_t mGuardStage = 0;
  uint8_t mGuardLevel = 0;  // 0..6, the pips of the head-up display's guard-style icon

 private:
  // Destroys the bones and releases their frames.
  void ReleaseBones();
  // A main or sub table bound to the main file's character table for its layer.
  void BindTable(CCharTblMgr* table, int layer, IDrawOperate* motion, CModel** models, bool withCollision);
  // The form switched to fit a motion (while blending is allowed).
  bool MatchFormToMotion(uint8_t bank, uint8_t number);
  void SetAttackTableOfBank(uint8_t bank);
  void SetSubLayers(int first, int last, uint8_t bank, uint8_t number, float start, uint8_t interpolation,
                    uint8_t loop, uint8_t frames);
  // Ground speed from the current form motion's root displacement.
  float SpeedFromMotion(float scale) const;
  int FindWeaponSlot(int weaponId) const;
  void KillShadow();
  void DecrementTimers();
  void UpdateStyle();
  void UpdateTransformation();
  void RunMode();

  // ---- Weapons and equipment (CPlayerWeapon.cpp) ----
 public:
  // Record (setting x 2 + 1) of the character's cloth-setting table (main-file item 10) into the
  // chain: stiffness, gravity and wind. A setting whose record lies outside the item is reported
  // and ignored.
  void LoadClothSetting(CCnsChain* chain, int unused, int setting);
  // The characters' cloth update: a new nonzero cloth setting of the motion table is loaded into
  // the coat chain once.
  void ApplyClothSetting(CCnsChain* coat);
  uint8_t mLastClothSetting = 99;  // 99 when the player enters play
  uint8_t mGaugeFlag = 0;          // a retry refills the transformation gauge (to 3000 at most)
  IChainedBoss* mpChainedBoss = nullptr;  // the chained boss in the fight, null outside it
};

// Weapons 5 to 10 are guns.
bool IsGunId(int id);

void SetDefaultAbilities(uint32_t* words);
// The style experience that ends a level (0..2) of a style (0..5).
float GetStyleNextExp(int style, int level);

// The current player of the game context (its main player); may be null.
CPlayer* GameGetPlayer();
