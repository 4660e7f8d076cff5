#pragma once
// The lift: a model with one body volume that moves up and down by one of several programs
// chosen by "type" (shaft lifts that the event flag sends up and back, a lift that carries the
// player and slows with the enemies on board, lifts driven by mode commands, and a gentle bob).
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"

constexpr int SSLIFT_BONES = 20;

struct SSLiftParam {
  SSHitShape hit;
  SSHitAttr attr{0, 0x3F000, 0x1826};
  int8_t type = -1;
};

class CStageSetLift : public CActor, public CStageSet {
 public:
  CStageSetLift();
  ~CStageSetLift() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetLift* Create(const SStageSetPackages& packages, const SSModelParam& model, const SSLiftParam& param);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  void Start(int value) override { mMode = value; }
  void Stop(int value) override { mMode = -1; }
  void ShowPart(int part) override;
  void HidePart(int part) override;
  const FMATRIX* GetMatrix(int joint) override { return &mWorldMatrix; }
  void SetFlagNo(int value) override { mFlagNo = static_cast<int16_t>(value); }

  int GetMode() const { return mMode; }
  int GetState() const { return mState; }
  int GetSub() const { return mSub; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  CDrawBase* GetDraw() const { return mpDraw; }
  // The riders a lift of type 4 or 5 counts now.
  int CountRiders() const;

 private:
  void MoveDefault();
  void MoveType2();
  void MoveType4();
  void MoveCommanded();
  void MoveType15();
  void WriteBack();
  void Home();
  void Shake(float amplitude);
  // Shakes while the timer runs; true once it fell below 0 (x and z are then back home).
  bool ShakeDown(float amplitude);
  void Se(int number);
  // Counts the timer down; true (with the timer reloaded) when it fell below 0.
  bool Every(float* timer, float frames);
  void SetOwnFlag();
  void ClearOwnFlag();
  bool OwnFlag() const;
  bool PlayerLow() const;
  void Bob(float base);

  int32_t mBoneNum = SSLIFT_BONES;
  CWorkPullBones<SSLIFT_BONES> mBoneFrames;
  int32_t mMode = 0;
  int16_t mFlagNo = -1;
  int8_t mType = -1;
  uint8_t mMotionRunning = 0;
  FMATRIX mWorldMatrix{};
  FVECTOR mHome{0.0f, 0.0f, 0.0f, 1.0f};
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  CBone* mpBones[SSLIFT_BONES] = {};
  uint8_t mHasMotion = 0;
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  float mTimer3 = 0.0f;
  uint8_t mState = 0;
  uint8_t mSub = 0;
  uint8_t mCount = 0;
};
