#pragma once
// The boss of enemy id 26: a body of 23 bones scaled 1.5, six chain models hanging on body bones
// (two of them with three bones that follow the body's arms), a small model riding on body bone 9,
// eight texture scrolls, two after-image trails and, when its record asks, the boss vitality
// gauge. Its death sets the chains drifting in a light wind, turns the body's colours and bursts
// seven part groups before it removes itself.
#include <array>
#include <cstdint>

#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/com/CComEm008.h"
#include "game/enemy/em000/CEm000.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEfcShadow;
class CUIDCockpit01;
struct SLoadOne;

constexpr int EM008_BONES = 132;
constexpr int EM008_BODY_BONES = 23;
constexpr int EM008_CARRIED_BONES = 4;
constexpr int EM008_CHAINS = 6;
constexpr int EM008_SCROLLS = 8;
constexpr int EM008_PART_GROUPS = 7;
constexpr int EM008_STATUS_ROWS = 10;
constexpr float EM008_VITALITY = 3000.0f;

// Bones of chain models 1 to 6.
extern const int kEm008ChainBones[EM008_CHAINS];
extern const SAttackStatus kEm008AttackStatus[EM008_STATUS_ROWS];
extern const SEmDamageWords kEm008Damage;
constexpr int EM008_MOTIONS_A = 110;
constexpr int EM008_MOTIONS_B = 27;
extern const std::array<uint8_t, 2 * EM008_MOTIONS_A> kEm008MotionA;
extern const std::array<uint8_t, 2 * EM008_MOTIONS_B> kEm008MotionB;

class CEm008 : public CNonPlayerDeath {
 public:
  // Pooled create in the enemy work list with its 132 bones and a copy of the record; null when
  // memory runs short.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);
  // The create of the class or of one derived from it: the load record named or, without one,
  // the package with what the loader holds of it.
  template <class T>
  static T* CreateBoss(SEnemyCreateData* record, void* package, const SLoadOne* load);
  ~CEm008() override;

  void Setup() override;
  void Move() override;
  void PostMove() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override;

  // 1000 to 1004 pose the bone-9 model or show and hide four body parts; other types play
  // table A and put the bone-9 model back at its resting offset.
  void SetMotionA(int type) override;
  // The motion step: ground, both tables, the bone-9 model's motion.
  void FollowGround() override;
  void DrawOverEffects() override;
  void DrawNormal() override;

  void StandardDeath();
  void DeathSequence();
  void HideBody();
  void ShowBody();
  // Reaction 2000 of the character tables: the head glances once along its aim points.
  void ClassHook1() override;
  // The hit notice of the AI (and a step off the boss): the glance starts at its peak.
  void StartHitSwing(int which) override;
  void UpdateDeathA() override { StandardDeath(); }
  void UpdateDeathB() override { DeathSequence(); }
  void HideModels() override { HideBody(); }
  void ShowModels() override { ShowBody(); }

  CBone** ChainBones(int chain);
  CBone* ChainBone(int chain, int n);
  CModel* ChainModel(int chain) { return mChainDraw[chain].IsModelSet() != 0 ? mChainDraw[chain].GetModel() : nullptr; }

  CEmItems mItems;
  int32_t mBoneCount = 0;
  CWorkPullBones<EM008_BONES> mBones;
  CBone* mpBones[EM008_BONES] = {};
  SMotionBank mBanks[3];
  SMotionBank mCarriedMotion;
  CDraw mChainDraw[EM008_CHAINS];
  CDrawUV mUV[EM008_SCROLLS];  // body, chain models 1 to 6, the bone-9 model
  CCnsChain mChains[EM008_CHAINS];
  CCnsDirPos mArm[6];  // bones 1 to 3 of chain model 4, then of chain model 5
  FVECTOR mArmAim[6] = {};
  FVECTOR mArmOrigin[6] = {};
  FMATRIX mRootMatrix;
  CComEm008 mCom;
  TWorkRef<CUIDCockpit01> mGauge;
  CTransform mBodyTransform;
  CTransform mAttachTransform;  // the bone-9 model's offset
  CCnsDirPos mLook[2];          // bones 5 and 3
  FVECTOR mAim[2] = {};
  uint16_t mSwingPhase = 0;
  uint8_t mLookPulse = 0;
  uint16_t mPulsePhase = 0;
  CWorkRef mShadow;  // a CEfcShadow
  const FMATRIX* mJointMatrices[EM008_BODY_BONES] = {};
  CModel* mTableModels[1] = {};
  SEmColour mColour0{};  // the body's colour record 0 as last written
  // The seven part groups: active, counter from 128.
  uint8_t mFadeOn[EM008_PART_GROUPS] = {};
  int32_t mFadeValue[EM008_PART_GROUPS] = {128, 128, 128, 128, 128, 128, 128};

 private:
  bool SetUpModels();
  void SetUpLooks();
  void ResetAttach();
  void RebuildAttach();
  void PaintBody(const SEmColour& colour);
  void StartWind();
  void RunFades();
  void ForgetGoneWorks();
  // The transparency choice for one model (none while death record 5 runs).
  void Layer(CModel* model, bool fade, uint8_t value) const;
  bool RecordStep(SSequence& record, float at);
};

template <class T>
T* CEm008::CreateBoss(SEnemyCreateData* record, void* package, const SLoadOne* load) {
  CWorkPull pull;
  T* enemy = pull.template Start<T>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBones);
  pull.AllocBones(enemy->mpBones, EM008_BONES);
  if (!pull.End()) return nullptr;
  enemy->mBoneCount = EM008_BONES;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = LoadedPackageSize(package, record);
  if (load != nullptr) {
    enemy->mItems.Bind(load);
  } else {
    enemy->mItems.Bind(package, enemy->mPackageSize);
  }
  // The reactions reach the body's bones at 0 to 22 and the bone-9 model's where the simple
  // enemies keep their four-bone group, at 35 to 38 (the return glow follows joint 36, its bone 1).
  for (int j = 0; j < EM008_BODY_BONES; ++j) enemy->mpJointWork[j] = enemy->mpBones[j];
  for (int j = 0; j < EM008_CARRIED_BONES; ++j) {
    enemy->mpJointWork[NPD_JOINT_MAX - EM008_CARRIED_BONES + j] = enemy->mpBones[EM008_BODY_BONES + j];
  }
  return enemy;
}
