#pragma once
// One body segment of the segmented boss. It has no path or think of its own: every frame it takes
// its matrix from its path node, bends its skeleton toward the node behind, shakes when hit and
// shows its armour by its hit points. Its damage is taken from the head's vitality; when the head
// dies it falls to the ground, when the head is gone it removes itself.
#include <cstdint>
#include <string>

#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/em023/CEm023.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"

constexpr int EM023_BODY_BONES = 16;

class CEm023Body : public CNonPlayerCom, public IComAction {
 public:
  CEm023Body();
  ~CEm023Body() override = default;

  // Pooled create in work list 3 with the segment skeleton (16 bones at most); null when the
  // package lacks the model or memory runs out.
  static CEm023Body* Create(SEnemyCreateData* record, void* package, uint32_t packageSize, int index,
                            CEm023Body* previous, CEm023* head);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void PostMove() override;

  // ---- IActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void GetHp(float* out) override;
  void GetHpMax(float* out) override;
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- CCom: the segment does not think ----
  void Think() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void SetAction(int32_t) override {}

  // ---- IComAction ----
  int32_t GetAction() override { return mAction; }
  int32_t GetAirFlag() override { return mActionWord[0]; }
  int32_t GetActionParam1() override { return mActionWord[1]; }
  int32_t GetActionParam2() override { return mActionWord[2]; }
  int32_t GetActionCount1() override { return mActionWord[3]; }
  int32_t GetActionCount2() override { return mActionWord[4]; }
  void UpdateAction() override {}
  void ChangeAction(int32_t) override {}

  CBone* GetBone(int index);
  void StartFall();
  // The hit points of a full segment at the head's level index: 4, or 6 at the two highest.
  int MaxHitPoint() const;
  uint8_t SubStep() const { return CWork::mStep[1]; }

  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;
  void* mpTexture = nullptr;
  uint32_t mTextureSize = 0;
  void* mpModel = nullptr;
  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM023_BODY_BONES> mBoneFrames;
  int mBoneCount = 0;
  SEnemyCreateData mEnemyCreateData{};
  SMotionBank mMotion{};
  CDraw mDraw;
  CCnsChain mCloth;
  std::string mClothText;
  CBone* mpBones[EM023_BODY_BONES] = {};
  int16_t mIndex = 0;
  int16_t mNodeNo = 1;
  // Checked: the head and the segment ahead may end first; the segment lets them go once they were
  // asked to end.
  TWorkRef<CEm023> mHead;
  TWorkRef<CEm023Body> mPrevious;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  CDamageEm023 mDamage;
  CDamageCalc mDamageCalc;
  CCollisionMgr mCollision;
  CHitMark mHitMark;
  CCnsRandom mShake;
  CCnsMatrix mBend[3];
  FMATRIX mBendMatrix[3];
  uint8_t mNoLockOn = 0;
  FMATRIX mMatrix;
  FMATRIX mClothPos;
  FMATRIX mClothPosPrev;
  FVECTOR mMoveVec{0.0f, 0.0f, 0.0f, 0.0f};
  int16_t mNodePathNo = 0;
  float mNodeFrameNo = 0.0f;
  uint8_t mOnPath = 0;
  SEnemyDamageParam mDamageParam{};
  int32_t mHitPoint = 0;
  uint8_t mShakeOn = 0;
  float mShakeTime = 0.0f;
  float mShakeSize = 0.0f;
  float mGroundSeTime = 5.0f;
  float mGroundSeWait = 0.0f;
  FMATRIX mBoneRelative[EM023_BODY_BONES];
  int32_t mAction = 0;
  int32_t mActionWord[5] = {};

 private:
  bool SetupParts();
  void Frame();
  void Follow();
  void Fall();
  void Ground();
  void UpdateGlow();
  void ForgetGone();
  void BonesFromRelative();
  void Shake(float time, float size);
};
