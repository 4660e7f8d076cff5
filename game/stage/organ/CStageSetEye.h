#pragma once
// The orb-eating eye: a three-model creature that draws the room's orbs to itself. Every orb it
// absorbs buys frames of its opening animation, which runs only while such frames are in store;
// at the animation's end it is satisfied, sets its event flag and stops attracting orbs. With
// the flag already set it shows its final pose at once.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"

constexpr int EYE_MODELS = 3;
constexpr int EYE00_BONE_NUM = 10;
constexpr int EYE01_BONE_NUM = 10;
constexpr int EYE02_BONE_NUM = 10;
constexpr int EYE_BONE_FRAMES = EYE00_BONE_NUM + EYE01_BONE_NUM + EYE02_BONE_NUM;
constexpr float EYE_FRAMES_PER_ORB = 1.2f;
constexpr float EYE_FRAMES_PER_ORB_ONE_HIT = 8.5f;

enum : uint8_t {
  EYE_FEEDING = 0,
  EYE_SATISFIED = 1,
};

// "model" (three numbers), "pos", "uv" (part, key, u step, v step of models 0 and 1).
struct SSEyeParam {
  int32_t model[EYE_MODELS] = {-1, -1, -1};
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t uv[2][4] = {};
};

class CStageSetEye : public CActor, public CStageSet {
 public:
  CStageSetEye();
  ~CStageSetEye() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetEye* Create(const SStageSetPackages& packages, const SSEyeParam& param);

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }
  void HidePart(int part) override;
  // The flag number; a flag already set shows the end pose at once.
  void SetFlagNo(int value) override;

  void Move() override;
  void Setup() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override;

  // An orb that reached the eye as the orb collector; nothing while inactive.
  void AbsorbOrb(int kind, int amount);

  uint8_t GetState() const { return mState; }
  bool IsActive() const { return mActive != 0; }
  bool IsModel2Shown() const { return mShowModel2 != 0; }
  float GetStoredTime() const { return mStoredTime; }
  int16_t GetFlagNo() const { return mFlagNo; }
  CDrawBase* GetDraw(int i) const { return mpDraw[i]; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }

 private:
  // The flag already set: satisfied in the end pose, attracting nothing, model 2 hidden.
  void CheckFlagAtEntry();
  void EndPose();

  CWorkPullBones<EYE_BONE_FRAMES> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[EYE_MODELS][EYE00_BONE_NUM] = {};
  int16_t mFlagNo = -1;
  uint8_t mActive = 1;
  CHeapFrame mDrawFrame[EYE_MODELS];
  CDrawBase* mpDraw[EYE_MODELS] = {};
  FMATRIX mWorld{};
  FMATRIX mScene{};
  uint8_t mState = EYE_FEEDING;
  int32_t mUv[2][4] = {};
  uint8_t mShowModel2 = 1;
  uint8_t mAbsorbed = 0;
  uint32_t mAbsorbedValue = 0;
  float mStoredTime = 0.0f;
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mpWorldMatrices[1] = {};
};
