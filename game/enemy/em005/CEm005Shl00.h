#pragma once
// The two sub-objects of the spawner CEm005. CEm005Shl00, the carried part, rides on a bone of its
// owner at a fixed offset, plays the motions its owner's motion types choose and, once let go,
// drops for 10 frames and fades for 20. CEm005Shl01, the spawn shell, flies a fixed spiral from
// the carried part and, where it lands, hatches a small enemy through the enemy factory, unless it
// was released first: then it fades out. Both are works of list 9.
#include <cstdint>

#include "game/enemy/em000/CEm000.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "game/world/CShell.h"
#include "high/motion/CCnsChain.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CBone;
class CEffectBase;

constexpr int EM005_PART_BONES = 4;
constexpr int EM005_SHELL_BONES = 5;

class CEm005Shl00 : public CShell {
 public:
  // Pooled create in list 9 with its four bones; the owner's record and items are copied.
  static CEm005Shl00* Create(const SEnemyCreateData* record, const CEmItems& items, CNonPlayer* owner,
                             CBone* ownerBone);
  ~CEm005Shl00() override { mBoneFrames.Release(); }

  // False (the part asked for its removal) when the model cannot be set.
  bool SetUpPart();
  void Setup() override { SetUpPart(); }
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  // Its own four joints, on which its table's volumes hang.
  CBone* GetJointWork(int index) override { return index >= 0 && index < EM005_PART_BONES ? mpBones[index] : nullptr; }

  void DropOff();
  void SetMotion(int type);
  void StepMotion() { mTable.Update(); }
  void HideAll();
  void ShowAll();
  // The translucency for the camera near `point`: value 48 up to 150, rising to 127 at 200, none
  // from 200 on.
  bool GetCameraFade(uint8_t* value, float* ratio, const FVECTOR* point) const;

  CWorkPullBones<EM005_PART_BONES> mBoneFrames;
  CBone* mpBones[EM005_PART_BONES] = {};
  SEnemyCreateData mRecord{};
  CEmItems mItems;
  // The bone it rides on lives in its owner's bone frames: it is read only while the owner (the
  // shell's checked owner reference) is there; an owner that went drops the part first.
  CBone* mpOwnerBone = nullptr;
  SMotionBank mBanks[2];
  CDraw mDraw;
  CTransform mAttach;
  CCollisionMgr mCollision;
  CCharTblMgr mTable;
  const FMATRIX* mBoneMatrices[EM005_PART_BONES] = {};
  uint8_t mReleased = 0;
  FMATRIX mWorld;
  int32_t mStep = 0;
  uint8_t mMotionKind = 0;
  uint8_t mMotionSub = 0;
  float mTimer = 0.0f;
  float mFadeAlpha = 128.0f;
  uint8_t mFadeOn = 0;
  FVECTOR mVelocity{};
  FVECTOR mAccel{};

 private:
  const FMATRIX* BoneWorld(int n) const;
};

class CEm005Shl01 : public CNonPlayer {
 public:
  // Pooled create in list 9 with its five bones. `startBone` is where it leaves from (the carried
  // part's bone 2); variant 1 flies silently; `hatchId` is the enemy it hatches.
  static CEm005Shl01* Create(const SEnemyCreateData* record, const CEmItems& items, void* package,
                             CNonPlayer* owner, const CBone* startBone, int variant, int hatchId);
  ~CEm005Shl01() override { mBoneFrames.Release(); }

  void Setup() override;
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Release() { mReleased = 1; }

  CWorkPullBones<EM005_SHELL_BONES> mBoneFrames;
  CBone* mpBones[EM005_SHELL_BONES] = {};
  SEnemyCreateData mRecord{};
  CEmItems mItems;
  void* mpOwnerPackage = nullptr;
  TWorkRef<CNonPlayer> mOwnerWork;  // checked: let go once its work ended or went
  FMATRIX mStartMatrix;
  SMotionBank mBank;
  CDraw mDraw;
  CCnsChain mChain;
  CDrawUV mUV;
  uint8_t mReleased = 0;
  int32_t mStep = 0;
  float mTimer = 0.0f;
  int16_t mAngle[3] = {};  // pitch, yaw, roll; 0x10000 a turn
  FMATRIX mWorld;
  CEffectRef mEffect;
  int32_t mVariant = 0;
  float mSoundTimer = 0.0f;
  uint8_t mHatchId = 0;

 private:
  // The angle turned by rate x step, truncated toward zero and wrapped to 16 bits.
  static int16_t Turn(int16_t angle, float rate, float step);
  void Fly(float pitchRate, float yawRate, float v, float h, float step);
  void Hatch();
  const FVECTOR& SoundPosition() const;
};
