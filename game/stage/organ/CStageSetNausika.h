#pragma once
// The crawler of the organ room: a large creature placed by the set text that crawls along a fixed
// route of points. It stays a gimmick until the event script starts it; then it is an enemy in the
// live list that can be locked on, takes damage, flinches after enough of it, strikes at a player
// who comes near and shakes the view at every route point it reaches. It never turns aside from
// its route.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"

class CEffectBase;
struct SStageSetBonedModel;

// The model carries exactly these joints: the back effect rides on joint 15, the collision
// correction moves joints 0 to 14.
constexpr int NAUSIKA_BONE_NUM = 16;
constexpr int NAUSIKA_ROUTE_MAX = 64;
constexpr float NAUSIKA_VITALITY = 3000.0f;
constexpr float NAUSIKA_FLINCH_DAMAGE = 750.0f;
constexpr float NAUSIKA_ATTACK_RANGE = 750.0f;
constexpr float NAUSIKA_POINT_REACHED = 100.0f;
constexpr float NAUSIKA_SPEED_MAX = 13.0f;
constexpr float NAUSIKA_STYLE_REWARD = 700.0f;
constexpr int NAUSIKA_ORB_REWARD = 1000;
constexpr uint8_t NAUSIKA_ACTOR_ID = 59;
constexpr uint8_t NAUSIKA_CLASS = 41;

enum : uint8_t {
  NAUSIKA_MODE_REST = 0,
  NAUSIKA_MODE_CRAWL = 1,
  NAUSIKA_MODE_ATTACK = 2,
  NAUSIKA_MODE_FLINCH = 3,
  NAUSIKA_MODE_DEATH = 4,
  NAUSIKA_MODE_NONE = 255,
};

// "model", "num", "root".
struct SSNausikaParam {
  int32_t model = -1;
  int32_t num = 0;  // at most NAUSIKA_ROUTE_MAX
  FVECTOR route[NAUSIKA_ROUTE_MAX] = {};
};

class CStageSetNausika : public CNonPlayer, public CStageSet {
 public:
  CStageSetNausika();
  ~CStageSetNausika() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  // Reads one key of the block into the record; false for a word that is no key.
  [[nodiscard]] static bool ReadKey(SSNausikaParam* param, const char* key, CStageSetScan* scan);
  static CStageSetNausika* Create(const SStageSetPackages& packages, const SSNausikaParam& param);

  // Start makes it enemy 59 of the live list; Stop freezes and hides it.
  void Start(int value) override;
  void Stop(int value) override { mActive = 0; }

  void Move() override;
  void PostMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void GetHp(float* out) override { *out = mVitality; }
  void GetHpMax(float* out) override { *out = mVitalityMax; }
  CBone* GetJointWork(int index) override;

  // The level a difficulty value gives (0..4).
  static int LevelOf(float difficulty);

  uint8_t GetMode() const { return mMode; }
  uint8_t GetLevel() const { return mLevel; }
  int GetRouteIndex() const { return mRouteIndex; }
  int GetRouteCount() const { return mRouteCount; }
  bool IsRouteEnded() const { return mRouteEnded != 0; }
  bool IsActive() const { return mActive != 0; }
  float GetVitality() const { return mVitality; }
  void SetVitality(float v) { mVitality = v; }
  float GetTimer() const { return mTimer; }
  float GetMoveSpeed() const { return mMoveSpeed; }
  float GetDamageSinceFlinch() const { return mDamageSinceFlinch; }
  bool IsFlinchRequested() const { return mFlinchRequest != 0; }
  bool IsDeathRequested() const { return mDeathRequest != 0; }
  int GetFlashState() const { return mFlashState; }
  const FMATRIX& GetWorld() const { return mWorld; }
  const FVECTOR& GetRoutePoint(int i) const { return mRoute[i]; }
  CEffectBase* GetBackEffect() const { return mBackEffect.GetLinked(); }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }

 private:
  template <class T>
  friend T* StageSetPullBoned(const SStageSetBonedModel& model, const SStageSetPackages& packages, const char* source);

  void EnterRest();
  void EnterCrawl();
  void EnterAttack();
  void SetMotion(int motion);
  // True when the motion ended this step.
  bool Advance();
  bool RunTimer(float* timer) const;
  void RunModes();
  void MoveRest();
  void MoveCrawl();
  void MoveAttack();
  void MoveFlinch();
  void MoveDeath();
  void MoveVoice();
  void MoveAlongRoute();
  void AimAtPoint();
  void BodyCollision(float radius);
  void AttackCollision();
  void ArmVolumes(int count, int attackFrames);
  void SetFlash(int state);
  void MoveFlash();
  void EndBackEffect();
  void LeaveLiveList();
  void Sound(int number, const FVECTOR& at) const;
  void Effect(int number, const FVECTOR& at) const;
  void StartVoice();
  void BuildWorld();
  bool PlayerNear() const;

  CWorkPullBones<NAUSIKA_BONE_NUM> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[NAUSIKA_BONE_NUM] = {};
  uint8_t mActive = 1;
  uint8_t mRouteEnded = 0;
  uint8_t mDeathRequest = 0;
  uint8_t mFlinchRequest = 0;
  uint8_t mVoiceOn = 0;
  uint8_t mLevel = 0;
  uint8_t mMode = NAUSIKA_MODE_NONE;
  int8_t mRouteIndex = 0;
  uint8_t mRouteCount = 0;
  uint8_t mVoiceStep = 0;
  uint8_t mRunning = 0;  // the first frame (the back effect) is behind it
  uint8_t mInLiveList = 0;
  int32_t mFlashState = 4;
  int16_t mBobPhase = 0;
  int16_t mYaw = 0;
  uint32_t mFlashColour = 0;
  float mFlashTimer = 0.0f;
  float mDifficulty = 0.0f;
  float mVitality = NAUSIKA_VITALITY;
  float mVitalityMax = NAUSIKA_VITALITY;
  float mTimer = 0.0f;
  float mMoveSpeed = 0.0f;
  float mDamageSinceFlinch = 0.0f;
  float mSoundTimer = 0.0f;
  float mVoiceTimer = 0.0f;
  FMATRIX mWorld{};
  FVECTOR mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mRoute[NAUSIKA_ROUTE_MAX] = {};
  CEffectRef mBackEffect;  // checked: the effect may end on its own
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  const FMATRIX* mpWorldList[1] = {};
  CCollisionMgr mCollision;
  uint8_t mEntry[2][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[2][COLLISION_SHAPE_BYTES] = {};
  CLockOnTarget mLockOn;
};
