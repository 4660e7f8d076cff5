#pragma once
// The light-station boss (enemy id 52): fights in a round arena among seven light stations (six
// around the edge, one in the centre). It grows in darkness and shrinks in light, leaps from
// station to station to escape light, stuns when every station is lit and sheds its armour while
// it stands in light. Three models: the body, a cloth-like second model hung on it and the
// carried object it holds, throws and catches. The object is its own body, AI controller and
// action set; its actions are the numbered routines of kActions, entered through ChangeAction.
//
// Files: CEm031.cpp (creation, set-up, frame, movement, removal, drawing), CEm031Data.cpp (its
// tables), CEm031Station.cpp (stations and think), CEm031Action.cpp (ground actions),
// CEm031Leap.cpp (station leaps, escapes, the light stun and the armour crush).
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawCrush.h"
#include "game/world/IBossState.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectRef.h"
#include "high/model/CModel.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CAfterImage;
class CPlayer;
class CStageSetVurazed;
class CUIDCockpit01;
class CWork;
struct SLoadOne;

constexpr int EM031_ENEMY_ID = 52;
constexpr int EM031_CLASS_CODE = 34;
constexpr int EM031_BONE_FRAMES = 34;  // all three models together
constexpr int EM031_ITEMS = 10;
constexpr int EM031_ACTIONS = 39;
constexpr int EM031_ATTACKS = 16;
constexpr int EM031_STATIONS = 7;
constexpr int EM031_CENTRE = 6;
constexpr int EM031_CARRY_POINTS = 5;
constexpr int EM031_ARMOUR = 11;
constexpr int EM031_TIERS = 5;
constexpr float EM031_SCALE_DARK = 1.5f;
constexpr float EM031_SCALE_LIGHT = 1.0f;
constexpr int EM031_CAMERA_MODE = 11;

// The package items.
enum : int {
  EM031_ITEM_TEXTURES = 0,
  EM031_ITEM_BODY = 1,
  EM031_ITEM_SECOND = 2,
  EM031_ITEM_CARRIED = 3,
  EM031_ITEM_CLOTH = 4,
  EM031_ITEM_MOTION = 5,
  EM031_ITEM_EFFECTS = 6,
  EM031_ITEM_TABLE = 7,
  EM031_ITEM_COLLISION = 8,
  EM031_ITEM_SHAPES = 9,
};

// The actions in use (the others are never entered).
enum : int {
  EM031_ACT_FALL = 1,
  EM031_ACT_IDLE = 2,
  EM031_ACT_SWING = 5,        // 5, 6, 7
  EM031_ACT_SWING2 = 8,       // 8, 9
  EM031_ACT_SWING3 = 10,
  EM031_ACT_LEAP = 13,        // 13, 14 (backwards)
  EM031_ACT_ERUPTION = 15,
  EM031_ACT_LEAP_CENTRE = 16,  // 16, 17, 18
  EM031_ACT_STANCE = 19,       // 19 to 22
  EM031_ACT_CHARGE = 23,
  EM031_ACT_DEATH = 24,
  EM031_ACT_FLINCH_FRONT = 25,
  EM031_ACT_FLINCH_BACK = 26,
  EM031_ACT_LUNGE = 27,        // 27, 28
  EM031_ACT_THROW = 29,
  EM031_ACT_DODGE_FRONT = 30,  // 30, 31 (facing the player first)
  EM031_ACT_DODGE = 32,        // 32, 33, 34
  EM031_ACT_STUN_LIGHT = 35,
  EM031_ACT_STUN_STATION = 36,
  EM031_ACT_ANTI_AIR = 37,
  EM031_ACT_COUNTER = 38,
};

// mActionFlags.
enum : uint16_t {
  EM031_FLAG_BUSY = 0x1,
  EM031_FLAG_STANCE = 0x10,
  EM031_FLAG_FRAME_KEEP = 0xFFE4,  // what survives the start of the action block
};

// What the boss's volumes meet. Out of a stun no attack of the player's side strikes it, only a
// gimmick's (its thrown object sent back), and no character's body touches it; stunned, everything
// does.
constexpr uint32_t EM031_ATTR_NORMAL = 0x30CD0;
constexpr uint32_t EM031_ATTR_STUNNED = 0x37CFF;

// The damage parameter block (21 words; entries 4, 8 and 9 change during the all-lit stun).
extern const SEmDamageWords kEm031Damage;
extern const SAttackStatus kEm031Attacks[EM031_ATTACKS];
extern const SHitMarkEffect kEm031HitMarks[10];

// A point the carried model can hang on: a body joint and an offset.
struct SEm031CarryPoint {
  uint8_t joint;
  FVECTOR translation;
  FVECTOR rotation;  // radians
};
extern const SEm031CarryPoint kEm031CarryPoints[EM031_CARRY_POINTS];

// One armour piece: the model (0 body, 1 second), its part, the joint it breaks from and the frames
// to wait before it starts.
struct SEm031Armour {
  uint8_t model;
  uint8_t part;
  uint8_t joint;
  uint8_t wait;
};
extern const SEm031Armour kEm031Armour[EM031_ARMOUR];
extern const SMdlCrushParam kEm031CrushParam;  // the joint word is set per piece

// A station's outer and inner point (ground plane), its opposite and neighbours.
struct SEm031Station {
  float outerX, outerZ;
  float innerX, innerZ;
  int8_t opposite;  // -1 none
  int16_t neighbours[6];  // -1 pads
};
extern const SEm031Station kEm031Stations[EM031_STATIONS];

extern const float kEm031TierThreshold[4];     // 300, 470, 700, 879
extern const float kEm031ThinkTime[EM031_TIERS];  // 480 .. 90
extern const uint8_t kEm031CloseAttack[EM031_TIERS][4];
extern const uint8_t kEm031CounterFollowUp[EM031_TIERS][4];
extern const float kEm031StunLoops[EM031_TIERS];
extern const uint8_t kEm031StanceTable[4];
extern const float kEm031StanceWindow[4];
extern const uint16_t kEm031DodgeAngle[4];

// The AI level's tier: 0 below 300, 1 below 470, 2 below 700, 3 below 879, otherwise 4.
int Em031TierFor(float level);
// The player's distance band: <= 150 gives 0, <= 250 1, <= 450 2, <= 800 3, beyond 4.
int Em031DistBand(float distance);
// The vitality quarter: > 0.75 gives 0, > 0.5 1, > 0.25 2, otherwise 3.
int Em031HpQuarter(float ratio);
// The station whose outer point lies within 550 (station 6) or 600 (the others) of (x, z),
// searched from 6 down to 0; -1 for none.
int Em031StationAt(float x, float z);

class CEm031 : public CNonPlayer, public CCom, public CComAction, public IBossState {
 public:
  using ActionFn = void (CEm031::*)();

  CEm031();
  ~CEm031() override;

  // The pooled create: the bones of the three models from 34 frames; null when memory runs out
  // or the models need more.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override {}

  // ---- IActor ----
  void Setup() override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mParam.calc.hp; }
  CBone* GetJointWork(int index) override { return GetJoint(index); }
  void OnSignal(uint8_t code, void*) override { SetStance(code); }
  // Hits accepted by the damage part; damage to others; death; the two hit reactions.
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void OnDeath(const SAttackStatus* status, IActor* source) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* source) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* source) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  bool IsPowerUp() override { return CCom::IsPowerUp(); }
  void SetPowerUpForce(uint8_t flag) override { CCom::SetPowerUpForce(flag); }
  void AddPowerUpGauge(float value) override { CCom::AddPowerUpGauge(value); }

  // ---- CCom ----
  void Think() override {}
  void MoveBody() override {}
  void UpdateCollision() override {}
  void BeginPowerUp() override {}
  void EndPowerUp() override {}
  void SetAction(int32_t) override {}
  // The hit-stop of an accepted blow.
  void OnReaction(const SAttackStatus* status, IActor* source) override;

  // ---- IBossState: the boss camera (mode 11) compares the action with the stun actions ----
  int GetStateCode() const override { return mAction; }
  int16_t GetFacing() const override { return Yaw16(); }

  // Body joint `index`; null beyond the body's skeleton.
  CBone* GetJoint(int index) const;
  const FMATRIX* JointMatrix(int index) const;
  int GetLevelTier() const;
  // 2 in the all-lit stun (35), 1 in the station stun (36), 0 otherwise.
  int GetStunKind() const;

  // ---- Frame, sensing and movement (CEm031.cpp) ----
  void RunFrame();
  void ChangeAction(int action) override;
  void RunAction();
  void UpdateSensing();
  void UpdateHpRatio();
  void CalcPlayerFacing();
  void TurnToPlayer(int max, bool unscaled = false);
  void TurnToTarget(int max, bool unscaled = false);
  void Turn(int amount, bool unscaled = false);
  bool MoveByVelocity();
  bool MoveVertical();
  void ApplyRootMotion() override;
  bool CheckFall();
  void UpdateScale();
  void AddScale(float step);
  void SetScaleMax(float max) { mScaleMax = max; }
  void InitScale(float max, float factor);
  void ApplyScale();
  void UpdateCarryTrigger();
  void UpdateCarryMatrix();
  void KeepAfterImage();
  void ZeroMotion();
  void SetTable(int n);
  bool TablesEnded() const;
  float Frame();
  void ShowGlow(bool on);
  void ShowAura(bool on);
  void RemoveHandEffect();
  void AddStylePoints(int entry, float points);
  bool PlayerInGunStance() const;
  void DropDeadLinks();

  // ---- Stations and think (CEm031Station.cpp) ----
  void ScanStations();
  int GetNearStation(bool ofPlayer) const;
  // The light pillars' name for the player's station.
  int GetPlayerPlace() const { return GetNearStation(true); }
  int GetStationDist(int index, bool ofPlayer = false) const;
  int16_t GetStationAngle(int index) const;
  int GetStationDir(int index) const;
  int GetInnerDist(int index) const;
  int16_t GetInnerAngle(int index) const;
  int GetInnerDir(int index) const;
  void MeasureTarget(bool inner);
  bool IsStationLit(int index) const;
  bool IsPlayerStationDark() const { return !IsStationLit(mPlayerStation); }
  int FindDarkNeighbour() const;
  void PutOutStation(int index);
  bool IsAllStationsLit() const;
  bool IsOnLitStation() const;
  void UpdateThinkTimer();
  void ResetThinkTimer();
  int GetHpQuarter() const { return Em031HpQuarter(mHpRatio); }
  // The four rules in order; true when one decided (the caller then applies mNextAction).
  bool ThinkRules();
  bool ApplyNextAction();
  bool ThinkEscape();
  bool ThinkChase();
  bool ThinkStance();
  bool ThinkGeneral();
  void SetStance(uint8_t stance) { mStance = stance; }
  // Think and, when it decides, the chosen action; true when the action changed.
  bool ThinkAndApply();
  int16_t GetLitCount() const { return mLitCount; }
  int16_t GetLitCountPrev() const { return mLitCountPrev; }

  // ---- Actions (CEm031Action.cpp, CEm031Leap.cpp) ----
  static const ActionFn kActions[EM031_ACTIONS];
  void ActFall();
  void ActIdle();
  // Actions 5 to 10, one table row each.
  void ActSwing();
  void ActStance();
  void ActLunge();
  void ActAntiAir();
  void ActCounter();
  bool SelectCounterFollowUp();
  void BackToIdleWithReturn();
  void LeapToCentreOrStation(int station);
  void ActLeapStation();
  void ActLeapCentre();
  void ActDodgeFront();
  void ActDodge();
  void ActStunLight();
  void ActStunStation();
  bool UpdateStun(int kind);
  void SetStunDamage(bool raised);
  void StartCrush();
  void ResetCrush();
  void UpdateCrush();
  void ShowCarryModel();
  void HideCarryModel();
  void ShowInnerBody();
  void HideInnerBody();
  void CreateDodgeEffect(int index);
  void SetSwitches(uint8_t on);
  // From frame 25 of an escape: think and take the chosen action; true when it changed.
  bool DodgeThink();
  void CreateHandEffect();
  // A body joint's world position; the boss's own without the joint.
  FVECTOR JointPosition(int index) const;

  // ---- Throw, eruption, charge, flinch and death (CEm031Damage.cpp) ----
  void ActThrow();
  bool ThrowFlying() const;
  void EndThrow();
  void ActEruption();
  void ActCharge();
  void ActFlinch();
  void ActDeath();
  void BeginDeath();

  FVECTOR& Velocity() { return EnemyMove(this); }
  uint8_t& Step() { return CWork::mStep[1]; }

  // ---- Data ----
  SEnemyCreateData mEnemyCreateData{};
  CEmItems mItems;
  void* mpItem[EM031_ITEMS] = {};
  uint32_t mItemSize[EM031_ITEMS] = {};
  CWorkPullBones<EM031_BONE_FRAMES> mBoneFrames;
  CBone* mpBody[EM031_BONE_FRAMES] = {};
  CBone* mpSecond[EM031_BONE_FRAMES] = {};
  CBone* mpCarried[EM031_BONE_FRAMES] = {};
  int mBodyBoneNum = 0;
  int mSecondBoneNum = 0;
  int mCarriedBoneNum = 0;

  CLockOnTarget mLockOn;
  CDamageIndex mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCnsRandom mJitter;
  CDraw mBodyDraw;
  CDraw mSecondDraw;
  CDraw mCarriedDraw;
  CDrawCrush mCrush[EM031_ARMOUR];
  uint8_t mCrushReady[EM031_ARMOUR] = {};
  CCnsMatrix mFollow[3];
  CCnsChain mChain;
  std::string mClothText;
  CCharTblMgr mCharTbl[2];
  CModel* mTableModels[1] = {};
  CCollisionMgr mCollision;
  SMotionBank mMotion{};

  SEmDamageWords mParam{};
  SEnemyDamageParam mDamageParam{};
  SDamageResult mDamageResult{};
  FMATRIX mWorldMatrix{};
  FMATRIX mCarryMatrix{};
  FVECTOR mRootMove{0.0f, 0.0f, 0.0f, 0.0f};

  int16_t mAction = 0;
  int16_t mActionPrev = 0;
  int16_t mNextAction = -1;
  uint16_t mActionFlags = 0;
  int16_t mTable = -1;
  int16_t mTablePrev = -1;
  float mSpeedSide = 0.0f, mSpeedY = 0.0f, mSpeedFwd = 0.0f;
  float mAccelSide = 0.0f, mGravity = 0.0f, mAccelFwd = 0.0f;
  float mLimitSide = 0.0f, mLimitFall = 0.0f, mLimitFwd = 0.0f;
  float mScale[3] = {EM031_SCALE_DARK, EM031_SCALE_DARK, EM031_SCALE_DARK};
  float mScaleMax = EM031_SCALE_DARK;
  float mTimer = 0.0f;
  float mThinkTimer = 0.0f;
  uint8_t mThinkReady = 0;
  float mFreezeTimer = 0.0f;
  uint8_t mStationLit[EM031_STATIONS] = {};
  int16_t mLitCount = 0;
  int16_t mLitCountPrev = 0;
  int32_t mOwnStation = -1;
  int32_t mPlayerStation = -1;
  int32_t mTargetStation = EM031_CENTRE;
  int32_t mOtherStation = 2;
  float mTargetDist = 0.0f;
  uint8_t mTargetDir = 0;
  int16_t mTargetAngle = 0;
  uint8_t mTargetInner = 0;
  int32_t mLevelTier = 0;
  float mHpRatio = 1.0f;
  uint8_t mDistBand = 0;
  uint8_t mDirCode = 0;
  uint8_t mHeightBand = 0;
  int16_t mPlayerAngle = 0;
  int16_t mPlayerFacing = 0;
  float mPlayerDist = 0.0f;
  uint8_t mStance = 255;
  uint8_t mReturnToCentre = 0;
  uint8_t mAttackLanded = 0;
  uint8_t mRepeatCount = 0;
  uint8_t mThrowLink = 0;
  uint8_t mGroundCheck = 0, mCollisionOn = 0, mLockOnOn = 0, mCanFlinch = 0, mCanDie = 0, mCanStun = 0,
          mCanStationStun = 0;
  uint8_t mRootMotion = 1;
  uint8_t mCarryIndex = 0;
  uint8_t mCarryReported = 0;
  int16_t mCrushState = 0;
  int16_t mCrushIndex = 0;
  float mCrushTimer = 0.0f;
  float mGroundHeight = 0.0f;
  CWorkRef mThrowShell;  // the thrown object (a CEm031Shl00)
  TWorkRef<CUIDCockpit01> mGauge;
  CWorkRef mAfterImage;  // the carried object's after image (a CAfterImage)
  CEffectRef mAuraEffect;
  CEffectRef mGlowEffect;
  CEffectRef mHandEffect;
  CEffectRef mChargeTrail;

 private:
  bool SetupParts();
  bool SetupModel(CDraw* draw, int item, CBone** bones, int boneNum, const SMotionBank* motion);
  void CreateAfterImage();
  void CreateAuraEffect();
  void CreateGlowEffect();
  void FollowFlag(CEffectBase* effect);
};
