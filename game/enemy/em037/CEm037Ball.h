#pragma once
// The final boss's orb: an enemy object of its own (the boss's id and class code, not in the live
// enemy list) that follows the boss's body matrix. It is shown and hit only while the boss hovers;
// every hit is measured from its fixed vitality and taken from the boss's; a hard hit in the
// boss's down time breaks it and stuns the boss.
#include <cstdint>

#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsDirPos.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEm037;

constexpr int EM037_BALL_BONES = 16;
constexpr float EM037_BALL_VITALITY = 10000.0f;

enum : int {
  EM037_BALL_TURN_COPY = 0,
  EM037_BALL_TURN_ALIGN = 1,
  EM037_BALL_TURN_FACE = 2,
  EM037_BALL_TURN_KEEP = 3,
};

extern const SEmDamageWords kEm037BallDamage[6];
extern const SHitMarkEffect kEm037BallHitMarks[10];
// The player's style level at which the orb breaks, by level rank.
extern const int kEm037BallBreakLevel[4];

class CEm037Ball : public CNonPlayerCom, public IComAction {
 public:
  CEm037Ball();
  ~CEm037Ball() override;

  // Pooled create in the enemy work list, bound to its boss and the boss's body matrix: one bone
  // per joint of the boss package's orb model (at most 16, bones 0 and 1 named). Null when memory
  // runs short or the model does not fit ("FALSE"); nothing stays linked.
  static CEm037Ball* Create(CEm037* owner, const FMATRIX* bodyMatrix);

  // ---- CWork ----
  void Move() override;
  void PreMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;

  // ---- IActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnAttackGuarded(uint8_t code, const SAttackStatus* status, IActor* other) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = EM037_BALL_VITALITY; }
  CBone* GetJointWork(int index) override;

  // ---- CCom: inert ----
  void Think() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void SetAction(int32_t) override {}

  // ---- IComAction: six words that stay 0 ----
  void UpdateAction() override {}
  void ChangeAction(int32_t) override {}
  int32_t GetAction() override { return 0; }
  int32_t GetAirFlag() override { return 0; }
  int32_t GetActionParam1() override { return 0; }
  int32_t GetActionParam2() override { return 0; }
  int32_t GetActionCount1() override { return 0; }
  int32_t GetActionCount2() override { return 0; }

  // ---- Requests of the boss ----
  void AlignToOwner();
  void FaceTarget(float frames);
  void FreeSpin();
  void PlayMotion(int n, int blend);
  void SetScale(float x, float y, float z);
  void FlashBall();

  // The boss while its work is linked; PreMove lets a boss that ended go.
  CEm037* Owner() const;
  bool OwnerHovers() const;
  void StepScale(float step);
  // Translucent while the camera is close to the orb, opaque otherwise.
  void ApplyCameraFade();

  CWorkPullBones<EM037_BALL_BONES> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[EM037_BALL_BONES] = {};
  void* mpItem[4] = {};  // textures, model, texture animation, motions
  uint32_t mItemSize[4] = {};
  SMotionBank mBank{};
  CDraw mDraw;
  CDrawUV mDrawUV;
  char mUvText[256] = {};
  CCollisionMgr mCollision;
  uint8_t mCollisionList[4] = {};
  uint8_t mCollisionShape[80] = {};
  const FMATRIX* mpFollowMatrices[1] = {};
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SEnemyDamageParam mDamageParam{};
  SDamageResult mDamageResult{};
  float mHitStop = 0.0f;
  FMATRIX mFollow;
  FMATRIX mRotation;
  float mScale[3] = {1.0f, 1.0f, 1.0f};
  float mScaleSpeed[3] = {};
  TWorkRef<CEm037> mBoss;  // checked: the boss may end and its memory go to another work
  int32_t mFlash[2] = {};
  int32_t mTurnMode = EM037_BALL_TURN_COPY;
  float mTurnTimer = 0.0f;
  int32_t mDamageRow = 0;
  FVECTOR mLook{};
  CCnsDirPos mEye[2];  // bones 0 and 1 look at mLook

 private:
  void SelectDamageRow(const SAttackStatus* status);
  void StepTurn(float step);
  void Follow();
};
