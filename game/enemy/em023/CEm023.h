#pragma once
// The segmented boss (enemy id 41): a head and a chain of up to eight body segments that travel
// along twenty path curves (the motions of scene models) through the room, roll about their
// direction of travel and lay shells along their length. The head is this object: it advances a
// row of path nodes every frame, picks the next path from route patterns, thinks with its own AI
// and actions, keeps the four shell lists and is driven by the room's event script through three
// entry points. Paths are in CEm023Path.cpp, the think and the actions in CEm023Think.cpp, the
// segments in CEm023Body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/IBossState.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm023Body;
class CUIDCockpit01;
class CPlayer;

constexpr int EM023_ENEMY_ID = 41;
constexpr int EM023_CLASS_CODE = 23;
constexpr int EM023_BONES = 78;      // the head skeleton and the twenty path skeletons together
constexpr int EM023_PATHS = 20;
constexpr int EM023_PATH_BONES = 3;  // a path model's skeleton at most
constexpr int EM023_BODY_MAX = 8;
constexpr int EM023_NODE_MAX = EM023_BODY_MAX + 2;
constexpr int EM023_EFFECTS = 10;
constexpr int EM023_PATTERNS = 13;
constexpr float EM023_VITALITY = 2800.0f;
// The head's work list (its segments share it).
constexpr int EM023_WORK_LIST = 3;

// The package items.
enum : int {
  EM023_ITEM_TEXTURES = 0,
  EM023_ITEM_CLOTH = 1,         // the segment's chain parameters (text)
  EM023_ITEM_MODEL = 2,         // the head
  EM023_ITEM_BODY_MODEL = 3,
  EM023_ITEM_PATH_MODEL = 6,    // the scene model whose bone 1 traces a path
  EM023_ITEM_TEXT = 7,          // the light's parameters (text)
  EM023_ITEM_PATH_MOTIONS = 8,  // motion k is path k
  EM023_ITEM_MOTION = 9,        // the head's motions
  EM023_ITEM_BODY_MOTION = 10,
  EM023_ITEM_TABLE = 12,
  EM023_ITEM_EFFECTS = 13,
  EM023_ITEMS = 14,
};

// The four shell lists.
enum : int {
  EM023_LIST_SHL00 = 0,
  EM023_LIST_SHL01 = 1,
  EM023_LIST_SHL02 = 2,
  EM023_LIST_SHL05 = 3,
  EM023_LISTS = 4,
};
constexpr int EM023_LIST_SLOTS = 16;

// The actions (the numbers the action table runs) and the requests (their start routines).
enum : int32_t {
  EM023_ACT_SWIM = 0,
  EM023_ACT_FLINCH = 1,
  EM023_ACT_ROLL_WAIT = 4,
  EM023_ACT_ROLL = 5,
  EM023_ACT_ROLL2_WAIT = 6,
  EM023_ACT_ROLL2 = 7,
  EM023_ACT_ROLL3_WAIT = 8,
  EM023_ACT_ROLL3 = 9,
  EM023_ACT_SHOT_CHARGE = 10,
  EM023_ACT_SHOT_FIRE = 11,
  EM023_ACT_SHOT_END = 12,
  EM023_ACTIONS = 13,
  EM023_REQ_SWIM = 100,
  EM023_REQ_FLINCH = 101,
  EM023_REQ_ROLL = 104,
  EM023_REQ_ROLL2 = 105,
  EM023_REQ_ROLL3 = 106,
  EM023_REQ_SHOT = 107,
};

// One trigger of a route entry: when node 0's frame passes `frame` the event runs once.
struct SEm023Trigger {
  float frame;
  int32_t event;
};
// Half of a route entry: the first is used while the player stands at 900 or higher.
struct SEm023PatternHalf {
  int32_t path;  // -1 ends the pattern
  float speed;   // the path's speed factor
  int32_t refill;  // 1: a segment whose node changes path gets its hit points back
  SEm023Trigger trigger[4];
};
static_assert(sizeof(SEm023PatternHalf) == 44);
struct SEm023PatternEntry {
  SEm023PatternHalf half[2];
};
static_assert(sizeof(SEm023PatternEntry) == 88);

// The visible part and the entry and exit of a path, in frames.
struct SEm023PathInfo {
  float visibleStart;
  float visibleEndMargin;
  float entryOffset;
  float exitMargin;
};
extern const SEm023PathInfo kEm023PathInfo[EM023_PATHS];
// The attack-status table of the head's collision (rows 0 to 7) and of its shells (all ten rows:
// row 8 an attack no shell uses, row 9 the struck orb's style key).
constexpr int EM023_STATUS_ROWS = 8;
constexpr int EM023_SHELL_STATUS_ROWS = 10;
extern const SAttackStatus kEm023AttackStatus[EM023_SHELL_STATUS_ROWS];
extern const SHitMarkEffect kEm023HitMarks[HIT_MARK_ENTRY_COUNT];
extern const SComParam kEm023ComParam;
extern const SComPowerUp kEm023PowerUp;
// The route patterns (entries up to the end mark) and the choice of the next one by phase and
// level column (0..5, 6 while powered up).
const SEm023PatternEntry* Em023Pattern(int n);
int Em023PatternChoices(int phase, int column, const int8_t** row);

// The damage parameters as the class holds them: ten rates in percent by damage class, then the
// vitality, the two gauges and the style experience.
struct SEm023DamageTable {
  float rate[10];
  float spare0;
  float hp;
  float gauge1;
  float gauge2;
  float spare1[3];
  float styleExp;
  float spare2[3];
};
static_assert(sizeof(SEm023DamageTable) == 84);
SEnemyDamageParam Em023DamageParam(const SEm023DamageTable& table);

// The damage object of the head and of every segment: the hits arrive through the actor itself,
// so the record's own entries do nothing.
class CDamageEm023 : public CDamageDeath {
 public:
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
};

// The main player, or null.
CPlayer* Em023Player();

// The matrix rolled about its own forward (z) axis by the angle: the roll first, then the matrix.
void Em023RollAboutForward(FMATRIX* out, const FMATRIX& m, float angle);

class CEm023 : public CNonPlayerCom, public IComAction, public IBossState {
 public:
  using ActionFn = void (CEm023::*)();

  CEm023();
  ~CEm023() override = default;

  // Pooled create in work list 3 with the head skeleton and the twenty path skeletons (78 bones at
  // most); null when the package lacks its models or the pool or the bones run out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // The same with the package's size given (the game loader's size otherwise).
  static CEm023* CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;

  // ---- IActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override { OnReactionHit(status, attacker); }
  void GetHp(float* out) override { *out = mHpView; }
  void GetHpMax(float* out) override { *out = mDamageParam.calc.hp; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- IBossState: the boss camera's special state is the player riding the body ----
  uint32_t GetStateFlags() const override { return mPlayerOnBody; }

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void SetAction(int32_t action) override;

  // ---- IComAction ----
  int32_t GetAction() override { return mAction; }
  int32_t GetAirFlag() override { return mActionWord[0]; }
  int32_t GetActionParam1() override { return mActionWord[1]; }
  int32_t GetActionParam2() override { return mActionWord[2]; }
  int32_t GetActionCount1() override { return mActionWord[3]; }
  int32_t GetActionCount2() override { return mActionWord[4]; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // Bone `index` of the head; null at or beyond the skeleton.
  CBone* GetBone(int index);

  // ---- Life cycle (CEm023.cpp) ----
  void OnReactionHit(const SAttackStatus* status, IActor* source) { OnReaction(status, source); }
  void EventRestart();
  void EventFinish();
  // Ends the enemy.
  void EventRemove();
  void HandOverReward();
  void SetTable(int n);
  void CountShells();
  // The shell into the first free slot of its list: the slot, or -1 (the shell is killed).
  int EntryShl00(CWork* shell) { return EntryShl(EM023_LIST_SHL00, shell); }
  int EntryShl01(CWork* shell) { return EntryShl(EM023_LIST_SHL01, shell); }
  int EntryShl02(CWork* shell) { return EntryShl(EM023_LIST_SHL02, shell); }
  int EntryShl05(CWork* shell) { return EntryShl(EM023_LIST_SHL05, shell); }
  int EntryShl(int list, CWork* shell);

  // ---- Paths (CEm023Path.cpp) ----
  bool MeasurePaths();
  void MoveNodes(bool silent);
  void RelayBody(int path);
  void RelayNodes();
  void SelectPattern(int n);
  bool NextPatternEntry();
  int ChoosePattern();
  float UpdateMoveSpeed();
  void UpdateBodyCollision();
  void PlayMoveSe(int band);
  // The path point of path k at frame f (the translation of the path model's bone 1).
  FVECTOR PathPoint(int k, float frame);
  float PathStart(int k) const { return mPathStartFrame[k]; }
  float PathEnd(int k) const { return mPathEndFrame[k]; }
  int ValidPath(int path) const;
  // The segment of slot i while its work is linked (also while it ends); null otherwise.
  CEm023Body* Segment(int i) const;
  // Segment slots below mBodyNum whose segment is down to 0 hit points.
  int CountBrokenSegments() const;
  bool AnySegmentWithHitPoints() const;

  // ---- Think and actions (CEm023Think.cpp) ----
  void InitCom();
  int LevelIndex() const { return GetLevelIndex(GetLevel()); }
  void UpdatePhase();
  void LiveThink();
  void AddDesireOnHit(int segment);
  void AddDesireOnBody();
  void OnPatternTrigger(int trigger, int path, int pattern, float frame, int32_t event);
  void RunPatternEvent(int32_t event);
  void AttackShl00();
  void AttackShl01();
  void AttackShl02();
  void AttackShl03();
  void AttackShl05();
  bool SegmentSeen(const CEm023Body* body) const;
  bool PlayerSlow() const;
  void StartSwim();
  void StartFlinch();
  // The common start of the three rolls; false when the request is dropped.
  bool BeginRoll(int32_t action, float wait, float time, uint16_t step);
  void StartRoll();
  void StartRoll2();
  void StartRoll3();
  void StartShot();
  void Swim();
  void Flinch();
  // The wait before a roll: the action timer runs out, then `next`.
  void WaitThen(int32_t next);
  void RollWait();
  void Roll();
  void Roll2Wait();
  void Roll2();
  void Roll3Wait();
  void ShotCharge();
  void ShotFire();
  void ShotEnd();
  void NodeEffects();
  void KillNodeEffects();
  void TurnRolls(uint16_t step, uint16_t slowStep, uint16_t mask, uint16_t slowMask);
  void SetGauges(float value);

  // What the package and its loader hold.
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;
  void* mpItem[EM023_ITEMS] = {};
  uint32_t mItemSize[EM023_ITEMS] = {};

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM023_BONES> mBoneFrames;
  int mBoneCount = 0;      // the head skeleton
  int mPathBoneCount = 0;  // every path skeleton
  FMATRIX mMatrix;
  FVECTOR mMoveVec{0.0f, 0.0f, 0.0f, 0.0f};
  SEnemyCreateData mEnemyCreateData{};
  CBone* mpBones[EM023_BONES] = {};
  CBone* mpPathBones[EM023_PATHS][EM023_PATH_BONES] = {};
  SMotionBank mMotion{};
  SMotionBank mPathMotion{};
  CDraw mDraw;
  CDrawSCM mPathDraw[EM023_PATHS];
  std::string mText;

  // Paths and nodes.
  float mPathStep[EM023_PATHS] = {};
  float mPathStartFrame[EM023_PATHS] = {};
  float mPathEndFrame[EM023_PATHS] = {};
  int32_t mNodePath[EM023_NODE_MAX] = {};
  int32_t mNodeLap[EM023_NODE_MAX] = {};
  float mNodeFrame[EM023_NODE_MAX] = {};
  uint16_t mNodeRoll[EM023_NODE_MAX] = {};
  float mNodeRollRad[EM023_NODE_MAX] = {};
  float mNodeRate[EM023_NODE_MAX] = {};
  FMATRIX mNodeMatrix[EM023_NODE_MAX];
  FVECTOR mNodePrevPos[EM023_NODE_MAX] = {};
  float mNodeGap[EM023_NODE_MAX] = {};
  float mMoveSpeed = 1.0f;
  float mMoveSpeedTarget = 1.0f;
  uint16_t mRollStep = 0;
  int32_t mPatternNo = 0;
  const SEm023PatternEntry* mpPatternEntry = nullptr;
  const SEm023PatternHalf* mpPatternHalf = nullptr;
  uint8_t mPatternTrig[4] = {};
  int32_t mPatternEvent = 0;
  uint8_t mPathChanged = 0;

  TWorkRef<CWork> mEffect[EM023_EFFECTS];  // checked: an effect may end on its own
  int32_t mEffectCount = 0;
  TWorkRef<CWork> mShl[EM023_LISTS][EM023_LIST_SLOTS];  // checked: a shell may end on its own
  int32_t mShlNum[EM023_LISTS] = {};
  int32_t mShlMax[EM023_LISTS] = {16, 8, 8, 16};
  TWorkRef<CEm023Body> mBody[EM023_BODY_MAX];  // checked: a segment may end on its own
  FMATRIX mBodyCollisionMatrix[EM023_BODY_MAX];
  CCollision* mpBodyCollision[EM023_BODY_MAX] = {};
  CCnsRandom mShake;
  CCharTblMgr mCharTbl;
  int32_t mTableNo = 0;
  int32_t mBodyNum = 0;
  int32_t mBodyAlive = 0;
  int32_t mNodeNum = 2;
  CLockOnTarget mLockOn;
  CCollisionMgr mCollision;
  CDamageEm023 mDamage;
  CDamageCalc mDamageCalc;
  SEnemyDamageParam mDamageParam{};
  SDamageResult mDamageResult{};
  CCollisionMgr mCollision2;
  CHitMark mHitMark;
  CLightSource mLight;
  FMATRIX mLightMatrix;
  float mHpView = 0.0f;
  float mHpMax = EM023_VITALITY;
  uint8_t mDead = 0;
  int32_t mPhase = 0;
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  CWorkRef mHpGauge;  // the vitality gauge (a CUIDCockpit01), which can end before the boss
  float mPauseTime = 0.0f;
  uint8_t mPlayerOnBody = 0;
  FMATRIX mShotRot;
  FMATRIX mShotMatrix;
  float mForce = 0.0f;
  float mRange = 0.0f;
  uint16_t mRgb[3] = {};
  float mCharStep = 1.0f;  // the character table's frame step
  // Movement and attack sounds.
  uint8_t mMoveSeCount = 0;
  uint8_t mMoveSeBody[2] = {0, 0};
  uint8_t mIdleSeCount = 0;
  float mShotSeTime = 0.0f;
  float mShotSeInterval = 20.0f;
  float mDesireTimer = 0.0f;
  // The special-hit window of the segments: frames left and hits in it.
  float mSpecialHitTime = 0.0f;
  int32_t mSpecialHitCount = 0;
  // The death sequence.
  uint8_t mDiveCount = 0;
  FMATRIX mBoneRelative[EM023_BONES];
  uint8_t mRewardGiven = 0;
  // The action state: the action, the word every change sets to 1, and four cleared words.
  int32_t mAction = 0;
  int32_t mActionWord[5] = {};
  int32_t mRequest = 0;
  uint8_t mRequestPending = 0;

 private:
  bool SetupParts();
  bool TakeItems();
  void ReadText();
  void SetupCollision();
  void SetupLight();
  void UpdateLight();
  void UnlinkLight();
  void LiveFrame();
  void StartDeath();
  void Writhe();
  void Fall();
  void ClearGoneSegments();
  void KillEffects(int first, int last);
  void ShowAllParts(bool show);
};
