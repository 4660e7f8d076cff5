#pragma once
// The group enemies of enemy ids 35 to 38 (class codes 17 to 20; CEm021 adds ids 39 and 40): six
// kinds that fight together under one invisible controller (CEm017Master). The object is its own
// body, AI controller and action set; it acts through numbered routines, the shared ones here and
// in CEm017Routine.cpp, each id's own in its process file (CEm017Process.cpp to CEm022Process.cpp).
// A member acts only when the controller grants it: it waits, asks, and the controller sets mPermit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em014/CEm014.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;
class CPlayer;
class CEnemySetCtrl;

constexpr int EM017_BONES = 14;
constexpr int EM017_FIRST_ID = 35;
constexpr int EM017_LAST_ID = 40;
constexpr int EM017_KINDS = 6;  // ids 35 .. 40
constexpr int EM017_ROUTINES = 14;
constexpr int EM017_CONTROLLER_ID = 56;
constexpr int EM017_CONTROLLER_CLASS = 38;
// Items of the two packages: ids 35 to 38 read items 0 .. 23, ids 39 and 40 items 0 .. 12.
constexpr int EM017_ITEMS_SMALL = 24;
constexpr int EM017_ITEMS_LARGE = 13;

// mFlags. The upper sixteen bits are cleared at the start of every running frame.
enum : uint32_t {
  EM017_FLAG_WEAK_KNOCK = 0x100,
  EM017_FLAG_STRONG_KNOCKED = 0x200,
  EM017_FLAG_WEAK_KNOCKED = 0x400,
  EM017_FLAG_PASSIVE = 0x800,
  EM017_FLAG_GUARD_OFF = 0x2000,
  EM017_FLAG_REPEAT = 0x4000,
  EM017_FLAG_DISMISSED = 0x8000,
  EM017_FLAG_FRAME_MASK = 0xFFFF0000u,
  EM017_FLAG_TRANSLUCENT = 0x08000000,
  EM017_FLAG_NO_COLLISION = 0x10000000,
  EM017_FLAG_SWAP_READY = 0x20000000,
  EM017_FLAG_SPECIAL_READY = 0x40000000,
  EM017_FLAG_NODRAW = 0x80000000u,
};

// The enemy base's status word as the group uses it (cleared at the start of every Move).
enum : uint32_t {
  EM017_STATUS_ATTACK = 1,
  EM017_STATUS_HURT = 2,
  EM017_STATUS_DYING = 4,
  EM017_STATUS_RUNNING = 8,
  EM017_STATUS_SWAPPING = 0x08000000,
  EM017_STATUS_MEMBER = 0x10000000,
  EM017_STATUS_WAITING = 0x20000000,
  EM017_STATUS_BUSY = 0x40000000,
};

// What the controller grants in mPermit.
enum : int32_t {
  EM017_PERMIT_NONE = 0,
  EM017_PERMIT_MOVE = 10,
  EM017_PERMIT_SPECIAL = 15,
  EM017_PERMIT_ALERT = 20,
  EM017_PERMIT_SWAP = 30,
};

// The leading fields of both level rows.
struct SEm017LevelHead {
  float thinkDelay;      // +0
  uint16_t threshold;    // +4: SelectLevel
  uint8_t countBase;     // +6: promotion (id 35) or summon (id 38) count
  uint8_t countSpread;   // +7
  float specialBase;     // +8
  float specialSpread;   // +12
  float specialRate;     // +16: percent
};
static_assert(sizeof(SEm017LevelHead) == 20);
// The rows of ids 35 and 38: the promotion or summon thresholds follow (a last 999 is not read).
struct SEm017LevelRowLong {
  SEm017LevelHead head;
  float thresholds[4];
};
static_assert(sizeof(SEm017LevelRowLong) == 36 && offsetof(SEm017LevelRowLong, thresholds) == 20);

// One routine's row: wait times and turn rates by level, and its think list.
struct SEm017RoutineRow {
  SEm014RoutineRow times;
  const SEm014ThinkBand* think;
  int thinkCount;
};

// The per-id constants.
struct SEm017Kind {
  uint8_t items[6];  // model, motion, character table, collision list, shapes, texture animation
  float height;
  float shadow;
  uint8_t collisionClass;
  uint8_t glowPart[2];
  uint8_t highlightPart;
  uint8_t partNum;
  uint16_t partMask[5];  // by damage level 0 .. 4
  bool uv;               // the texture animation is bound
  uint8_t value;         // what a hurt member weighs for the controller
};

// The rise of the gliding kinds (ids 37 to 40) by level.
struct SEm017Rise {
  float frames;
  float step;
};
const SEm017Rise& Em017Rise(int level);

// The tables of id 35 .. 40; null (reported under `source` and `line`) for any other id.
const SEm017Kind* Em017Kind(int id);
const SEm014DamageTable* Em017DamageTable(int id);
const SAttackStatus* Em017AttackTable(int id);
const SEm017LevelHead* Em017LevelHead(int id, int level);
const SEm017LevelRowLong* Em017LevelLong(int id, int level);
const SEm017RoutineRow* Em017RoutineRow(int id, int routine);

class CEm017 : public CNonPlayerCom, public CComAction {
 public:
  using RoutineFn = void (CEm017::*)();

  CEm017();
  ~CEm017() override = default;

  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- IActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- CCom ----
  void Think() override;
  // A landed strike of its own and the damage it gave leave the member as it is: no hit stop.
  void OnAttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void KeepDamageRecord0(const SAttackStatus*, IActor*) override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t action) override;

  // Bone `index`; null (reported) outside 0 .. 13.
  CBone* GetBone(int index);

  // ---- Shared operations (CEm017Routine.cpp) ----
  void ChangeRoutine(int n);
  void SetRoutineMotion(int n);
  void SetWaitTime();
  int16_t GetTurnStep() const;
  void SetPartColor(int record, uint32_t color1, uint32_t color2, int alpha1, int alpha2);
  void Land(int frames);
  int GetDirIndex(const FVECTOR* point) const;
  static void GetDirVector(int index, FVECTOR* velocity);
  static void GetSideCorners(const FVECTOR* a, const FVECTOR* b, FVECTOR* out1, FVECTOR* out2);
  static void GetDiagCorners(const FVECTOR* a, const FVECTOR* b, FVECTOR* out1, FVECTOR* out2);
  void ResetSpecialTimer();
  float GetSpecialRate() const;
  void InitThinkDelay();
  void SelectLevel();
  // The weighted think of the current routine's list.
  void ThinkWeighted();
  // One routine frame of the id's process.
  void RunProcess();

  void ActWait();
  void ActPromote();
  void ActDropIn();
  void ActSwap();
  void ActLaunch();
  void ActKnockBack();

  // ---- Id 35 (CEm017Process.cpp) ----
  void Process35();
  void Think35();
  bool Em35StrikeCone() const;
  void Em35Step();
  void Em35Strike();
  void Em35DoubleHop();
  void Em35Leap();
  bool Em35Hop(int base, float vy, float vz, float dy);
  // ---- Id 36 (CEm018Process.cpp) ----
  void Process36();
  bool Em36StrikeCone() const;
  void Em36Leap();
  void Em36Strike();
  void Em36Slam();
  void Em36Recover();
  // ---- Id 37 (CEm019Process.cpp) ----
  void Process37();
  bool Em37OnDiagonal() const;
  void Em37Glide();
  void Em37Shoot();
  void Em37Heal();
  // ---- Id 38 (CEm020Process.cpp) ----
  void Process38();
  void Think38();
  bool Em38OnLine() const;
  void Em38Glide();
  void Em38Waves();
  void Em38Special();
  void Em38Summon();
  // ---- Id 39 (CEm021Process.cpp) ----
  void Process39();
  void Em39Glide();
  void Em39Charge();
  // ---- Id 40 (CEm022Process.cpp) ----
  void Process40();
  bool Em40IsNear() const;
  void Em40Glide();
  void Em40Blast();

  uint8_t Routine() const { return CWork::mStep[1]; }
  uint8_t SubStep() const { return CWork::mStep[2]; }
  void SetSubStep(int n) { CWork::mStep[2] = static_cast<uint8_t>(n); }
  float Hp() const { return mDamageResult.hp; }
  FVECTOR& Velocity() { return EnemyMove(this); }
  FVECTOR& Rotation() { return EnemyRotation(this); }
  const SEm017Kind& Kind() const { return *mpKind; }
  // The room rule of rooms 401 and 441.
  static bool InGroupRoom();

  // What the package and its loader hold; 0 unknown (then every item is refused).
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM017_BONES> mBoneFrames;
  FVECTOR mPrevPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  SEmSubTransform mTransform{};
  TWorkRef<CWork> mAura;  // checked: effects may end on their own while the enemy is held
  uint8_t mMotionNo = 255;
  uint8_t mLevel = 0;
  float mHpMax = 300.0f;
  float mMotionSpeed = 1.0f;
  float mTimer2 = 0.0f;
  float mTimer = 0.0f;
  uint32_t mFlags = 0;
  float mScaleY = 1.0f;
  float mHpPrev = 300.0f;
  float mHitStop = 0.0f;
  FMATRIX mEffectMtx{};
  FMATRIX mCenterMtx{};
  TWorkRef<CWork> mEffects[4];  // checked, as the aura
  TWorkRef<CWork> mBlast;       // the blast shell, checked
  const uint16_t* mpPartMask = nullptr;
  float mSpecialTimer = 0.0f;
  float mWaitTime = 0.0f;
  float mThinkDelay = 0.0f;
  float mReactTimer = 0.0f;
  float mAlpha = 128.0f;
  int16_t mTurnYaw = 0;
  int16_t mStartYaw = 0;
  int16_t mSavedYaw = 0;
  int16_t mPushYaw = 0;
  int32_t mPermit = EM017_PERMIT_NONE;
  int8_t mPromoteCount = 0;
  int8_t mSummonCount = 0;
  uint8_t mHighlight = 0;
  uint8_t mDormant = 0;
  uint8_t mPartNum = 0;
  uint8_t mDamageLevel = 0;
  uint8_t mRepeat = 0;
  int8_t mRepeat2 = 0;
  uint8_t mGlowPart[2] = {};
  uint8_t mHighlightPart = 0;
  uint8_t mHitDir = 9;
  uint8_t mBehaviour = 0;
  uint8_t mGlow = 20;
  uint8_t mGuardCount = 0;
  uint8_t mHealCooldown = 0;
  float mDifficulty = 0.0f;  // the controller's difficulty value the level was chosen by
  SEnemyCreateData mEnemyCreateData{};
  const SEm017Kind* mpKind = nullptr;
  void* mpItem[EM017_ITEMS_SMALL] = {};
  uint32_t mItemSize[EM017_ITEMS_SMALL] = {};
  CBone* mpBones[EM017_BONES] = {};
  const FMATRIX* mpBoneMatrix[EM017_BONES] = {};
  int mBoneCount = 0;
  SMotionBank mMotionBank{};
  CDraw mDraw;
  CDrawUV mDrawUV;
  std::string mUvText;
  CCharTblMgr mCharTbl;
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  CDamage mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCnsRandom mShake;
  SEnemyDamageParam mDamageParam{};
  const SAttackStatus* mpAttackTbl = nullptr;

 protected:
  // The package items of the id, its identity and the common set-up; false fails the set-up.
  bool SetupKind(int kindItems);
  bool SetupCommon();
  void RunFrame();
  void MoveDie();
  void SetTransform(float scale) { EmSubSetWorldMatrix(this, &mTransform, scale); }
  void DropGoneWorks();
  // Falls with gravity and moves turned by the yaw; true once on the floor.
  bool FallStep();
  // The create record of a successor (promotion or summon) through the factory.
  void SpawnSuccessor(int id, int32_t subMode);
  bool PlayerNear(float distance) const;
  void TurnToPlayer(int16_t step);
  // The glide of ids 37 (diagonal corners) and 38 (side corners) toward a corner of the rectangle
  // spanned with the player; it lands early when `onLine` says the player stands on a line.
  void CornerGlide(bool diagonal);
  // The glides' shared sub-steps: 0 and 1 rise (true when the rise ends: the caller aims and goes
  // on to sub-step 2); 2 flies in world axes until the wait runs out or `stop`; 3 falls and lands
  // (true on landing: the caller picks the next routine); any sub-step but 2 is the fall.
  bool GlideRise();
  bool GlideFlyAndLand(bool stop);
  bool CornerLine(bool diagonal) const { return diagonal ? Em37OnDiagonal() : Em38OnLine(); }
  // Runs `table`'s routine of the current number; a hole or a number past it is reported.
  void RunTable(const RoutineFn* table, int count, const char* source, int line);
  float MotionFrame() { return mDraw.GetFrame(0); }
  bool BodyContact() const;
  float PlayerDistance() const;
  const FVECTOR* PlayerPos() const;
  void Se(int number) const;
  CWork* FollowEffect(int no, const FMATRIX* matrix, int link);
};
