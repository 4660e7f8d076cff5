#pragma once
// The shielded flyer (enemy id 29): it hovers and circles around the player, dives and dashes at
// it and fires a shot that bursts where it stops. Closed it guards behind its shield; a broken
// guard gauge opens it (no guard) until it closes again after 1200 frames of circling. The object
// is its own body, AI controller and action set: the think (CEm011Think.cpp) runs numbered think
// states, each of which starts numbered actions (CEm011Action.cpp); hits and the guard are
// CEm011Guard.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsRandom.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CAfterImage;
class CEffectBase;

constexpr int EM011_ENEMY_ID = 29;
constexpr int EM011_CLASS_CODE = 11;
constexpr int EM011_BONES = 43;
constexpr int EM011_EFFECTS = 12;
constexpr int EM011_CLOTHS = 2;
constexpr int EM011_MOTION_BANKS = 4;
constexpr int EM011_ITEMS = 13;
constexpr int EM011_ACTION_MAX = 32;
constexpr int EM011_THINK_MAX = 45;
constexpr int EM011_LEVELS = 6;

// The package items, by item number.
enum : int {
  EM011_ITEM_TEXTURES = 0,
  EM011_ITEM_MODEL = 1,
  EM011_ITEM_CLOTH = 2,
  EM011_ITEM_MOTION0 = 3,  // 3 to 6: the four motion banks
  EM011_ITEM_TABLE = 8,
  EM011_ITEM_EFFECTS = 9,
  EM011_ITEM_TEXANIM = 12,
};

// The actions (mComAction).
enum : int32_t {
  EM011_ACT_HOVER = 0,
  EM011_ACT_CIRCLE_WIDE = 3,
  EM011_ACT_MATCH_HEIGHT = 8,
  EM011_ACT_RISE_OVER = 11,
  EM011_ACT_RISE = 12,
  EM011_ACT_CLOSE = 14,
  EM011_ACT_SPIN = 15,
  EM011_ACT_DIVE = 16,
  EM011_ACT_STRIKE = 17,
  EM011_ACT_DASH = 18,
  EM011_ACT_CHARGE_DASH = 19,
  EM011_ACT_ATTACK_SITA = 21,
  EM011_ACT_SHOT = 22,
  EM011_ACT_RECOIL = 23,
  EM011_ACT_GUARD_RECOIL = 25,
  EM011_ACT_GUARD_BREAK = 26,
  EM011_ACT_BLOWN = 27,
  EM011_ACT_FLINCH = 28,
  EM011_ACT_GUARD_FLINCH = 29,
  EM011_ACT_APPEARANCE = 30,
  EM011_ACT_DEATH = 31,
  EM011_ACT_IDLE = 32,
};

// The forms (mForm).
enum : int32_t {
  EM011_FORM_CLOSED = 0,
  EM011_FORM_OPEN = 1,
  EM011_FORM_CLOSING = 2,
};

// The hit responses of the action interface (mHitMode).
enum : int32_t {
  EM011_HIT_NORMAL = 0,
  EM011_HIT_GUARDED = 2,
};

// The damage parameter record as the class keeps it: 21 words.
struct SEm011DamageTable {
  float classRate[8];  // +0: by damage class 0 to 7
  float typeRate[2];   // +32: damage classes 8 and 9
  uint8_t filter[4];   // +40
  float hp;            // +44
  float gauge1;        // +48
  float gauge2;        // +52
  float spare0[3];     // +56
  float styleExp;      // +68
  float spare1[3];     // +72
};
static_assert(sizeof(SEm011DamageTable) == 84);
static_assert(offsetof(SEm011DamageTable, hp) == 44 && offsetof(SEm011DamageTable, gauge2) == 52);

// The class's constant data, for its shot and for the tests.
extern const SAttackStatus kEm011AttackTable[7];
extern const SEm011DamageTable kEm011Damage;
extern const SComParam kEm011ComParam;
// Guard gauge maxima by level band (tables A and B) and the refill delay.
extern const float kEm011GuardMaxA[EM011_LEVELS];
extern const float kEm011GuardMaxB[EM011_LEVELS];
extern const float kEm011GuardDelay[EM011_LEVELS];

// The level band of an AI level: 0 up to 300, 1 up to 500, 2 up to 700, 3 up to 800, 4 up to
// 900, 5 above.
int Em011LevelBand(float level);
// The height step of the shot by the horizontal distance to the target.
float Em011ShotDrop(float distance);
// The collision data: 14 list entries and 14 shapes.
const uint8_t* Em011CollisionList(uint32_t* size);
const uint8_t* Em011CollisionShapes(uint32_t* size);

// The turn and the notice the construct (CEm012) shares with this class: the body's yaw turns
// toward the player by at most `step` (x the work speed); a notice of kind 2 or 3 staggers the
// body unless its AI is in its final state.
void Em011TurnToTarget(CCom* com, CNonPlayer* body, int step);
void Em011OnNotice6(CCom* com, CNonPlayer* body, uint8_t kind, const SAttackStatus* status, IActor* source);

class CEm011 : public CNonPlayerCom, public IComAction {
 public:
  CEm011();
  ~CEm011() override = default;

  // The pooled create with 43 bones; null when memory runs out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // The flag byte a thrown weapon reads: true while the enemy is a CEm011 whose guard is on.
  static bool IsGuardOn(const CNonPlayer* enemy);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- IActor ----
  // Set-up from the create record and the package; the enemy removes itself when it fails.
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnSignal(uint8_t code, void* data) override { OnNotice5(code, data); }
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override {
    OnNotice6(kind, status, source);
  }
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnGuard(const SAttackStatus* status, IActor* attacker) override { OnGuardHit(status, attacker); }
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = kEm011Damage.hp; }
  CBone* GetJointWork(int index) override { return GetBone(index); }
  void OnDeath(const SAttackStatus* status, IActor* attacker) override { CCom::OnDeath(status, attacker); }

  // ---- CCom ----
  void Think() override;
  void OnPlayerAttack(uint8_t kind, void* data) override { OnNotice5(kind, data); }
  void OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) override {
    OnNotice6(kind, status, source);
  }
  void OnSpecialHit(const SAttackStatus* status, IActor* attacker) override { OnGuardHit(status, attacker); }
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t think) override;

  // ---- IComAction ----
  int32_t GetAction() override { return mComAction; }
  int32_t GetAirFlag() override { return mActionFlag; }
  int32_t GetActionParam1() override { return mActionParam; }
  int32_t GetActionParam2() override { return mActionCount; }
  int32_t GetActionCount1() override { return mHitMode[0]; }
  int32_t GetActionCount2() override { return mHitMode[1]; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // Bone `index`: 0 to 42, null from 43 (and below 0).
  CBone* GetBone(int index);
  // Starts table (group, number) unless either is negative.
  void SetMotionTable(int group, int number);
  void InitCom(const SEnemyCreateData* record, const SComParam* param, IComActionState* action, IActor* actor);
  void UpdateLevel();
  // The yaw turns toward the player by at most `step` (x the work speed).
  void TurnToTarget(int step);
  void RequestAttack(float hold);
  void ApplyMotionMove();

  // ---- Guard and hits (CEm011Guard.cpp) ----
  void SetGuard(uint8_t on);
  void CheckGuardTrigger();
  void OnGuardHit(const SAttackStatus* status, IActor* attacker);
  // A notice of kind 2 or 3 staggers the enemy (think state 17); others do nothing.
  void OnNotice6(uint8_t kind, const SAttackStatus* status, IActor* source);
  void OnNotice5(uint8_t kind, void* data) {}

  // ---- Actions (CEm011Action.cpp) ----
  void ComActionHover();
  void ComActionCircleWide();
  void ComActionMatchHeight();
  void ComActionRiseOver();
  void ComActionRise();
  void ComActionClose();
  void ComActionSpin();
  void ComActionDive();
  void ComActionStrike();
  void ComActionDash();
  void ComActionChargeDash();
  void ComActionAttackSita();
  void ComActionShot();
  void ComActionRecoil();
  void ComActionGuardRecoil();
  void ComActionGuardBreak();
  void ComActionBlown();
  void ComActionFlinch();
  void ComActionGuardFlinch();
  void ComActionAppearance();
  void ComActionDeath();

  uint8_t& Rno(int n) { return CWork::mStep[n]; }
  uint8_t ThinkStep() const { return mThinkStep[0]; }
  FMATRIX* BoneMatrix(int index) const;
  // Each effect slot's work, null when empty.
  CEffectBase* Effect(int slot) const { return mEffect[slot].Get(); }

  // What the package and its loader hold; 0 unknown (then every item is refused).
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM011_BONES> mBoneFrames;
  SEnemyCreateData mEnemyCreateData{};
  CCnsChain mCloth[EM011_CLOTHS];
  CBone* mpBones[EM011_BONES] = {};
  int mBoneCount = 0;
  CDraw mDraw;
  CDrawUV mDrawUV;
  std::string mUvText;
  std::string mClothText;
  SEmSubTransform mTransform{};
  float mMotionSpeed = 1.0f;
  CCharTblMgr mCharTbl;
  SMotionBank mMotion[EM011_MOTION_BANKS] = {};
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  const SEm011DamageTable* mpDamageParamDef = &kEm011Damage;
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCnsRandom mShake;
  float mHitStop = 0.0f;
  float mGuardMax = 0.0f;
  float mGuard = 0.0f;
  float mGuardWait = 0.0f;
  float mGuardDamage = 0.0f;
  TWorkRef<CAfterImage> mAfterImage;  // checked: the trail may end on its own
  // Checked: the shadow and the effects may end on their own.
  TWorkRef<CWork> mShadow;
  CEffectRef mEffect[EM011_EFFECTS];
  FVECTOR mTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  uint16_t mCircleAngle = 0;
  uint16_t mBobPhase = 0;
  uint8_t mCircleDir = 0;
  uint8_t mCircleSpeed = 0;
  uint8_t mLevel = 0;
  uint8_t mGuardOn = 0;
  uint8_t mLockOnOn = 0;
  uint8_t mUseMotionMove = 1;
  int32_t mForm = EM011_FORM_CLOSED;
  uint8_t mPowerUp = 0;
  uint8_t mShowCore = 1;
  float mFade = 0.0f;
  float mDashSpeed = 0.0f;
  float mDashDecel = 0.0f;
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  float mCloseTimer = 0.0f;
  int32_t mComAction = EM011_ACT_IDLE;
  int32_t mActionFlag = 0;
  int32_t mActionParam = 0;
  int32_t mActionCount = 0;
  int32_t mHitMode[2] = {};
  int32_t mThink = 0;
  uint8_t mThinkStep[4] = {};
  // The character table last started (group, number); -1 before the first.
  // Class-wide start speed and deceleration of action 23; nothing sets them.
  static float sRecoilSpeed;
  static float sRecoilDecel;

 private:
  bool Init();
  void MoveInit();
  void MoveMain();
  void ShowFormParts();
  void UpdateEffects();
  // Think helpers: start `action` and step on; wait while `action` runs, then step on.
  void ThinkStart(int32_t action);
  bool ThinkWait(int32_t action);
  void ThinkEnd() { SetAction(22); }
  // The shared pieces of the routines.
  void Bob();
  void DesireAndRequest(float rate);
  void EaseTo(float divisor);
  void DashStep();
  void AfterImageTrigger();
  // The move direction along a yaw; a dash along the yaw or against it, slowing by decel a frame.
  void AimMove(int yaw);
  void ForwardDash(float speed, float decel);
  void BackwardDash(float speed, float decel);
  // Idle again once the motion has played to its end.
  void IdleAtMotionEnd();
  // The end of an attack's frame: the after-image on its trigger, then the guard trigger.
  void AttackTail();
  // A two-step action: `start` on step 0, then the motion plays (moving on the dash when `dash`)
  // to its end; any other step is reported under `line`.
  template <class Start>
  void StartThenPlay(Start start, bool dash, int line);
  // Guarded, rise to 200 above `from` (taken on the first frame), idle within 100 of it.
  void RiseAbove(const FVECTOR& from);
  // Guarded, back off at `speed` slowing by `decel` a frame, idle once stopped.
  void FlinchBack(float speed, float decel);
  CEffectBase* EffectOnBone(int slot, int no, int bone, int linkMode, uint8_t handOn);
  void KillEffect(int slot);
  float Spd() const { return mSpeed; }
  void Report(int line, const char* text = "CEm011 mRno[1] Err");
};
