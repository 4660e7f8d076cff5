#pragma once
// The AI controller of the simple enemies (enemy ids 0 to 19 and 25): a CCom that carries its own
// action set. Think states decide which action runs; actions move the body and play its motions.
// Both are tables of member routines indexed by number; a number without a routine does nothing.
// The sibling controllers derive from this class, keep its field layout and bind many of these
// routines in tables of their own.
#include <cstdint>

#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "low/Vu0.h"

class CCollisionMgr;
class CPlayer;
class INonPlayer;

// The decision data of the enemies that use this controller.
extern const SComParam kComParamEm000;  // enemy ids 0-3
extern const SComParam kComParamEm001;  // 4-7
extern const SComParam kComParamEm002;  // 8-11
extern const SComParam kComParamEm003;  // 12-15
extern const SComParam kComParamEm004;  // 16-19
extern const SComParam kComParamEm007;  // 25

// The start and update routine of one action number, members of the controller class C (a
// routine of a sibling C derives from included).
template <class C>
struct SComActionPair {
  void (C::*start)();
  void (C::*update)();
};

class CComEm000 : public CCom, public IComAction {
 public:
  using Routine = void (CComEm000::*)();
  using SActionRoutines = SComActionPair<CComEm000>;
  static constexpr int32_t THINK_SLOTS = 67;   // think states 0 .. 66
  static constexpr int32_t ACTION_SLOTS = 66;  // actions 0 .. 65
  static constexpr int32_t APPEAR_NONE = 99;   // appear type: no appearance, straight to stand

  CComEm000() = default;
  ~CComEm000() override = default;

  void Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer, IActor* actor,
            void* jointWork, CCollisionMgr* collision, float* workSpeed);

  // ---- CCom operations ----
  void Think() override;
  void MoveBody() override;
  void UpdateCollision() override;
  void OnPlayerAttack(uint8_t kind, void* data) override;
  void OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnStagger(const SAttackStatus* status, IActor* source) override;
  bool QueryDown(uint8_t kind) override;
  void NotifyDown(uint8_t kind) override;
  bool QueryAction(uint8_t kind) override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void PowerUpEffect() override;
  void SetAction(int32_t think) override;

  // velocity change = accel x rate; velocity += change; displacement = velocity x rate (x, y, z).
  virtual void IntegrateVelocity(FVECTOR* velocity, const FVECTOR* accel, FVECTOR* displacement,
                                 FVECTOR* velocityChange);
  // An attack permit for `permitTime` seconds when on screen and a slot is free: the mode-0 choice;
  // otherwise the mode-1 choice.
  virtual void TryAttack(float permitTime);
  // The enemy-sound kind of this controller's sounds (7 for enemy id 25, else 0).
  virtual int32_t GetSoundKind() const;

  // ---- IComAction ----
  int32_t GetAction() override { return mAction; }
  int32_t GetAirFlag() override { return mAir; }
  int32_t GetActionParam1() override { return mPosture; }
  int32_t GetActionParam2() override { return mHitClass; }
  int32_t GetActionCount1() override { return mActionCount1; }
  int32_t GetActionCount2() override { return mActionCount2; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;
  // The first steps of every action update: while a hit-stop holds, count it down and answer
  // false; otherwise follow the ground and answer true.
  bool StepHoldAndGround();
  // The reactions of leaving the action for `action`: 903 out of the teleports and the
  // appearance, 18 out of the knock-backs and the lunges.
  void LeaveActionGroups(int32_t action);

  // ---- Think routines ----
  // On the first call of a think state (think step 0): start `action`, think step 1.
  void StartActionOnce(int32_t action);
  // Play: starts action A, then think NEXT once the action is no longer A (already in the call
  // that started it when its start switched to another action).
  template <int32_t A, int32_t NEXT = 23>
  void ThinkPlay() {
    StartActionOnce(A);
    if (mAction != A) SetAction(NEXT);
  }
  // Play and stay: starts action A and keeps the state.
  template <int32_t A>
  void ThinkPlayStay() {
    StartActionOnce(A);
  }
  void ThinkAppear();          // 14: action 13, then 22
  void ThinkGuard();           // 15: action 27, stays while 27 or 29
  void ThinkGuardHit();        // 16: action 28, stays while 28 or 29
  void ThinkStand();           // 22: action 14, waits for appear mode 1
  void ThinkChooseWait();      // 23
  void ThinkApproach();        // 24
  void ThinkWatch();           // 25
  void ThinkStandAttack();     // 26
  void ThinkStandNoAttack();   // 38
  void ThinkTimedTurn();       // 42
  void ThinkLeapSwell();       // 46: action 56, then 31

  // ---- Action routines (start, update) ----
  void StartHitFront();        // 0
  void UpdateHitFront();
  void StartHitBack();         // 1
  void UpdateTurnRecover();
  void StartBlowBack();        // 2
  void UpdateBlowBack();
  void StartBlowForward();     // 3
  void UpdateBlowForward();
  void StartKnockDown();       // 4
  void UpdateKnockDown();
  void StartSlam();            // 5
  void UpdateSlam();
  void StartHitVariant();      // 6
  void UpdateEndNormal();
  void StartThrowUp();         // 7
  void UpdateThrowUp();
  void StartAirHang();         // 8
  void UpdateAirHang();
  void StartKnockDownFront();  // 9
  void UpdateGetUp();
  void StartKnockDownBack();   // 10
  void UpdateDownBack();
  void StartDownVariant();     // 11
  void UpdateDownVariant();
  void StartAirStun();         // 12
  void UpdateAirStun();
  void StartAppear();          // 13
  void UpdateAppear();
  void StartStand();           // 14
  void StartApproach();        // 15
  void UpdateApproach();       // 15 and 32
  void StartMotionA47();       // 16
  void UpdateAttackTurn4();
  void StartMotionA48();       // 17
  void UpdateAttackTurn2();
  void StartMotionA49();       // 18
  void UpdateAttackTurn9();
  void StartMotionA75();       // 19
  void UpdateAttack19();
  void StartMotionA70Attack();  // 20
  void UpdateLeapAttack();
  void StartTurnMotionA55();   // 21
  void UpdateLeap();
  void StartMotionA8();        // 22
  void UpdateAttackTurn15();   // 22 and 23
  void StartMotionA9();        // 23
  void StartMotionA10();       // 24
  void UpdateAttack24();
  void StartMotionA75Hit();    // 25
  void UpdateAttack25();
  void StartGroundDeath();     // 26
  void UpdateHoldPose();
  void StartGuard();           // 27
  void UpdateGuard();
  void StartGuardHit();        // 28
  void UpdateGuardHit();
  void StartGuardEnd();        // 29
  void UpdateGuardEnd();       // 29 and 30
  void StartMotionA14();       // 30
  void StartSwell();           // 31
  void UpdateSwellStaged();
  void StartMotionA53();       // 32
  void StartBurst();           // 33
  void UpdateBurst();
  void StartAirDeath();        // 34
  void UpdateAirDeath();
  void StartMotionA38A39();    // 35
  void UpdateMotionEnd();
  void StartPowerUpMotion();   // 36
  void UpdateSlowTurn();
  void StartHop();             // 37
  void UpdateHop();
  void StartMotionA46Step();   // 38
  void UpdateTeleport300();    // 38 and 43
  void StartTurnToPlayer();    // 39
  void UpdateTurnToPlayer();
  void StartMotionA46();       // 40
  void StartMotionA68Step();   // 41, 42, 43
  void UpdateTeleport900();
  void UpdateTeleport600();
  void StartLieFaceUp();       // 44
  void UpdateWaitMotionB21();
  void StartLieFaceDown();     // 45
  void UpdateWaitMotionB20();
  void StartMotionA64Down();   // 46
  void StartMotionA65Down();   // 47
  void StartHeldFront();       // 48
  void UpdateHeld();
  void StartHeldBack();        // 49
  void UpdateHeldBack();
  void StartStaggerLeap();     // 50
  void UpdateStaggerLeap();
  void StartSpawnTurn();       // 51
  void UpdateSpawnTurn();
  void StartTeleportLate();    // 52
  void UpdateTeleportLate();
  void StartMotionA68();       // 53
  void StartMotionA69();       // 54
  void StartMotionA70();       // 55
  void StartMotionA71();       // 56
  void StartMotionA66();       // 57
  void UpdateTeleportReentry();
  void StartMotionA85();       // 58
  void StartMotionA86();       // 59
  void StartCharge();          // 60
  void UpdateCharge();
  void StartBurstWait();       // 61
  void UpdateBurstWait();
  void StartDeathStand();      // 62 (id 25)
  void UpdateDeathStand();
  void StartDeathFall();       // 63 (id 25)
  void UpdateDeathFall();
  void StartDeathLaunch();     // 64 (id 25)
  void UpdateDeathLaunch();
  void StartDissolve();        // 65 (id 25)
  void UpdateDissolve();

  // ---- Appearance routines ----
  void StartDropIn();          // appearance 1
  void UpdateDropIn();
  void StartLeapIn();          // appearance 4
  void UpdateLeapIn();
  void StartAppearMotionA1();  // appearance 5
  void UpdateAppearMotionA1();
  void StartAppear7();
  void UpdateAppear7();
  void UpdateAppear8();
  void UpdateAppear9();
  void StartRiseIn();          // appearance 10
  void UpdateAppear10();
  void UpdateAppear11();
  void StartAppearMotionA87();  // appearance 12
  void UpdateAppear12();
  void UpdateAppear14();
  void UpdateAppearGeneric();
  void UpdateAppearHover();    // appearances 3 and 15
  void StartWithoutEntrance();  // appearance type APPEAR_NONE
  void StartDropEntrance(bool appear7);  // appearances 1 and 7
  void StartHoverEntrance();   // appearance 3

  // ---- Building blocks ----
  void SetFlags(int32_t air, int32_t posture, int32_t hitClass);
  void React(int32_t type);    // SetReaction(type, position)
  void PlaySe(int32_t number);  // at the position, in GetSoundKind()
  void PlaySe(int32_t number, int32_t kind);
  void Integrate();
  void ZeroVectors();          // displacement and velocity change (0, 0, 0, 1)
  bool IsLanding();
  // One step of the trajectory; on landing the air flag clears, motion A `motion` starts and
  // the answer is true.
  bool LandOn(int motion);
  void DrawWaitFrame();
  void EndOnMotionEnd();
  // On motion end: the normal draw layer and back to standing (action 14).
  void EndNormalOnMotionEnd();
  // From the wait frame on: hit class 2, motion B `motion`, step `next`; true when it rose.
  bool RiseAtWaitFrame(int motion, uint32_t next);
  // The slide's friction: mVel x and z each lose (value x rate / 14).
  void SlideFriction();
  // The vanish (over effects, reaction 3, sound 25) and the return (reaction 3, sound 26) of
  // the teleports and scripted exits.
  void VanishEffect();
  void ReturnEffect();
  // Reactions 9, 902, 904 and sound 27: the body bursts and removes itself.
  void Burst();
  void ClampedTurn(int32_t limit);
  void TurnWindow(float first, float last, float degrees);
  // As TurnWindow with the step given in 16-bit angle units.
  void TurnWindowUnits(float first, float last, float units);
  void SetLaunch(float sign);  // mVel from the damage record's launch angle and speed
  // mVel (vx, vy, vz), mAccel a fall of ay, and one step of the trajectory.
  void Launch(float vx, float vy, float vz, float ay);
  // The first steps of a blown-away body: the backward flight with the wall branch (to step
  // `wall`) and the landing (to step `land`), the wall slide, and the forward flight's landing.
  void UpdateBlownFlight(uint32_t wall, uint32_t land);
  void UpdateWallSlide(uint32_t next);
  void UpdateForwardFlight(uint32_t land);
  void RunTeleport(float radius, const float frames[5]);
  void UpdateReappear(uint32_t first, float frame, float returnFrame, float shownFrame);
  void PlaceAroundTarget(float radius);
  void UpdateSlide(int32_t lie, uint32_t next, bool groundReaction);
  // The slide after a stagger leap: its start on motion end, and the closing skid (reaction 12
  // at exactly frame 30, End, root, Skid).
  void UpdateRelaunchSlide(uint32_t next);
  void UpdateSkid();
  // The actor displacement gains the actor velocity x rate; the velocity loses a tenth x rate.
  void Skid();
  void UpdateWallDrop(uint32_t next);
  void LandDown(bool reaction, uint32_t next);
  void LieAtMotionEnd(uint32_t next, bool waitFrame);
  void StartKnockedDown(int32_t hitClass, int motion0, int motion1);
  void UpdateLieAndRise(int lieMotion, int riseMotion);
  void UpdateHangFall(bool shortStun);
  void StartAttackMotion(int motion);
  void UpdateWaitMotion(int motion);
  void StartHeld(int32_t hitClass, int motion);
  void UpdateHeldBy(int lieMotion, int releaseMotion, int riseMotion);
  // Hangs the body from the player's bone 18, turned to the player's facing or against it,
  // whichever lies nearer its own; either way at the same place beside the bone. Nothing moves
  // when the player has no bone 18.
  void HangFromPlayer(const CPlayer& player);
  void StartPose(int motion);
  // Flags 0, 0, `hitClass` and motion A `motion`; StartLieWait also draws normal and waits for
  // the wait frame from step 0.
  void StartPoseClass(int32_t hitClass, int motion);
  void StartLieWait(int32_t hitClass, int motion);
  void StartPoseStep(int motion);  // StartPose, then step 0
  void StartFloatEntrance();
  // The displacement (0, -sink, 0) and no velocity change.
  void SinkVectors(float sink);
  void CorpseSinks(int32_t soundKind);
  void UpdateCorpseStand(int32_t soundKind, float sink);
  void UpdateCorpseFall(int32_t soundKind, float sink);
  void UpdateRemoval();
  bool UpdateDropFall(bool normalOnLanding);
  void UpdateScriptedExit(float frame);
  uint16_t GetYaw() const;
  void SetYaw(uint16_t yaw);
  int32_t GetEnemyId() const;

  CCollisionMgr* mpCollision = nullptr;
  INonPlayer* mpNonPlayer = nullptr;
  float* mpWorkSpeed = nullptr;
  float mRate = 1.0f;
  int32_t mThink = 0;
  uint8_t mThinkStep[4] = {};
  void* mpJointWork = nullptr;
  int16_t mTurnStep = 0;
  float mTurnFrames = 0.0f;
  int32_t mAppearType = 0;
  int32_t mAction = COM_ACTION_NONE;
  int32_t mAir = 0;
  int32_t mPosture = 0;
  int32_t mHitClass = 0;
  int32_t mActionCount1 = 0;
  int32_t mActionCount2 = 0;
  uint32_t mStep = 0;
  FVECTOR mVel{};
  FVECTOR mAccel{};
  float mTimer = 0.0f;
  float mWaitFrame = 0.0f;
  float mHoldTime = 0.0f;
  int32_t mInterruptible = 0;
  float mFloatTime = 0.0f;
  int32_t mGuardCount = 0;

  static const Routine kThinkTable[THINK_SLOTS];
  static const SActionRoutines kActionTable[ACTION_SLOTS];
};

// The first player, or null when there is none.
CPlayer* ComFirstPlayer();
// A float truncated toward zero into 32 bits; out of range saturates, NaN gives 0.
inline int32_t ComTruncate(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}
// The signed yaw plus a float change, truncated and narrowed into 16 bits through 32.
inline uint16_t ComYawAdd(uint16_t yaw, float delta) {
  return static_cast<uint16_t>(ComTruncate(static_cast<float>(static_cast<int16_t>(yaw)) + delta));
}
