#pragma once
// The spinning construct (enemy id 30): a body of 28 bones with three cloth chains and three
// spinning rings, and an inner core of 27 bones riding on the body's bone 2. It hovers, patrols
// fixed routes in some rooms (a non-zero route word) or hunts the player (zero), charges with a
// spinning dash and spins damaging blades around itself; only hits from behind hurt it, and when
// it dies its body bones scatter. Its think, actions and routes are CEm012Think.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em011/CEm011.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsRandom.h"
#include "high/motion/CSpreadBone.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;

constexpr int EM012_ENEMY_ID = 30;
constexpr int EM012_CLASS_CODE = 12;
constexpr int EM012_BODY_BONES = 28;
constexpr int EM012_CORE_BONES = 27;
constexpr int EM012_BONES = EM012_BODY_BONES + EM012_CORE_BONES;
constexpr int EM012_CLOTHS = 3;
constexpr int EM012_EFFECTS = 6;
constexpr int EM012_ITEMS = 15;
constexpr int EM012_LEVELS = 6;

enum : int {
  EM012_ITEM_BODY_MODEL = 0,
  EM012_ITEM_BODY_TEXTURES = 1,
  EM012_ITEM_CLOTH = 2,
  EM012_ITEM_CORE_MODEL = 3,
  EM012_ITEM_CORE_TEXTURES = 4,
  EM012_ITEM_CORE_CLOTH = 5,
  EM012_ITEM_MOTION0 = 6,  // 6 to 9
  EM012_ITEM_TABLE = 10,
  EM012_ITEM_TEXANIM = 13,
  EM012_ITEM_EFFECTS = 14,
};

enum : int32_t {
  EM012_ACT_NONE = 0,
  EM012_ACT_PATROL = 1,
  EM012_ACT_WATCH = 2,
  EM012_ACT_CIRCLE = 3,
  EM012_ACT_SPIN_DASH = 4,
  EM012_ACT_TURN = 5,
  EM012_ACT_HOVER = 7,
  EM012_ACT_STUN = 8,
  EM012_ACT_FLINCH = 9,
  EM012_ACT_DEATH = 10,
  EM012_ACT_ATTACK_UP = 11,
  EM012_ACT_APPEARANCE = 13,
  EM012_ACT_IDLE = 14,
};

// One point of a patrol route: flag 255 marks the route's last point, after which the route goes
// on at `next` (counted from the route's first entry).
struct SEm012RoutePoint {
  uint8_t flag;
  uint8_t next;
  FVECTOR point;
};

// The route of a room: its table, entry count and first entry; null table without one.
struct SEm012Route {
  const SEm012RoutePoint* table;
  int count;
  int first;
};
// The route by room number and route word; a room-227 word other than 1 or 2 is reported and
// has none.
SEm012Route Em012RouteFor(int room, int32_t word);
extern const SEm012RoutePoint kEm012RouteA[11];
extern const SEm012RoutePoint kEm012RouteB[16];
extern const SEm012RoutePoint kEm012RouteC[12];
// The level band of an AI level: below 400 0, 600 1, 800 2, 900 3, 1200 4, else 5.
int Em012LevelBand(float level);
// The ring step per frame at spin rate 1 for a ring of `period` frames at spin 1: 65536 divided by
// (period / spin), IEEE (spin 0 gives 0).
float Em012RingStep(float period, float spin);

extern const SComParam kEm012ComParam;
extern const float kEm012DashSpeed[EM012_LEVELS];
extern const float kEm012DashDecel[EM012_LEVELS];

class CEm012 : public CNonPlayerCom, public IComAction {
 public:
  CEm012();
  ~CEm012() override = default;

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
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override {
    Em011OnNotice6(this, this, kind, status, source);
  }
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override;
  CBone* GetJointWork(int index) override { return GetBone(index); }
  void OnDeath(const SAttackStatus* status, IActor* attacker) override { CCom::OnDeath(status, attacker); }
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override { CCom::OnDamageMode0(status, attacker); }
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override { CCom::OnDamageMode1(status, attacker); }
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override { CCom::OnDamageMode2(status, attacker); }

  // ---- CCom ----
  void Think() override;
  void OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) override {
    Em011OnNotice6(this, this, kind, status, source);
  }
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t think) override;

  // ---- IComAction ----
  int32_t GetAction() override { return mComAction; }
  int32_t GetAirFlag() override { return mWork[0]; }
  int32_t GetActionParam1() override { return mWork[1]; }
  int32_t GetActionParam2() override { return mWork[2]; }
  int32_t GetActionCount1() override { return mWork[3]; }
  int32_t GetActionCount2() override { return mWork[4]; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // Body bone `index`: 0 to 27, null from 28.
  CBone* GetBone(int index);
  FMATRIX* BoneMatrix(int index) const;
  void SetMotionTable(int group, int number);
  void InitCom(const SEnemyCreateData* record, const SComParam* param, IComActionState* action, IActor* actor);
  void UpdateLevel();
  void RequestAttack(float hold);
  void FollowRoute();
  void Bob(int step, float amplitude);
  void EaseHeight(const FVECTOR& point, float divisor);
  void TurnToPoint(const FVECTOR& point, int step);
  void TurnToTarget(int step) { Em011TurnToTarget(this, this, step); }
  // The player lies in front within the cone of this width and 5000.
  bool FacesPlayer(uint16_t width) const;
  // The player above within the front cone: think state 30.
  void CheckPlayerAbove();

  void ComActionPatrol();
  void ComActionWatch();
  void ComActionCircle();
  void ComActionSpinDash();
  void ComActionTurn();
  void ComActionHover();
  void ComActionStun();
  void ComActionFlinch();
  void ComActionDeath();
  void ComActionAttackUp();
  void ComActionAppearanceFirst();

  uint8_t& Rno(int n) { return CWork::mStep[n]; }
  int32_t RouteWord() const { return mEnemyCreateData.Param[0]; }

  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM012_BONES> mBoneFrames;
  SEnemyCreateData mEnemyCreateData{};
  CCnsChain mCloth[EM012_CLOTHS];
  CCnsChain mCoreCloth;
  float mClothStiffness[EM012_CLOTHS + 1] = {};
  int mClothCount = 0;
  CBone* mpBones[EM012_BODY_BONES] = {};
  CBone* mpCoreBones[EM012_CORE_BONES] = {};
  int mBoneCount = 0;
  int mCoreBoneCount = 0;
  CDraw mDraw;
  CDraw mCoreDraw;
  CDrawUV mDrawUV;
  std::string mUvText;
  std::string mClothText;
  std::string mCoreClothText;
  SEmSubTransform mTransform{};
  float mMotionSpeed = 1.0f;
  uint16_t mBobPhase = 0;
  float mSpinRate = 1.0f;
  uint16_t mRingAngle[3] = {};
  CCharTblMgr mCharTbl;
  CCharTblMgr mCoreCharTbl;
  CModel* mpCoreTableModel[1] = {};  // the model list the core's character table keeps
  SMotionBank mMotion[4] = {};
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCnsRandom mShake;
  float mHitStop = 0.0f;
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  float mSoundTimer = 0.0f;
  float mAuraTimer = 0.0f;
  float mDashSpeed = 0.0f;
  float mDashDecel = 0.0f;
  float mFade[2] = {};
  uint8_t mLockOnOn = 0;
  uint8_t mBodyActive = 1;
  uint8_t mBladesOn = 0;
  uint8_t mPowerUp = 0;
  uint8_t mBrightness = 0;
  uint8_t mRouteStep = 0;
  CSpreadBone mSpread;
  // Checked: the effects and the shadow may end on their own.
  CEffectRef mEffect[EM012_EFFECTS];
  TWorkRef<CWork> mShadow;
  int32_t mComAction = EM012_ACT_NONE;
  int32_t mWork[5] = {};
  int32_t mThink = 0;
  uint8_t mThinkStep[4] = {};
  FVECTOR mRouteTarget{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mRouteIndex = 0;
  const SEm012RoutePoint* mpRoutePoint = nullptr;
  uint16_t mCircleAngle = 0;
  uint8_t mCircleDir = 0;
  uint8_t mCircleSpeed = 0;
  int32_t mLevel = 0;
  int32_t mCount = 0;
  int32_t mTurnCount = 0;

 private:
  bool Init();
  void MoveInit();
  void MoveMain();
  void UpdateEffects();
  CEffectBase* EffectOnBone(int slot, int no, int bone, int linkMode);
  void KillEffect(int slot);
  void ShowAll(bool body, bool core);
  void SetBodyColour(uint8_t level);
  void ThinkStart(int32_t action);
  bool ThinkWait(int32_t action);
  void Report(int line, const char* text = "CEm012 mRno[1] Err");
};
