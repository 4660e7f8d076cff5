#pragma once
// The fading ghost a simple enemy leaves when it dies: a second copy of its model drawn through
// the screen texture that copies the dying enemy's joint matrices every frame and fades out.
// CNonPlayerDeathEffect carries one model (opaque for 16 frames, then 64 frames of fade),
// CNonPlayerDeathEffect2 two (40 frames, then 32). The creator runs Start once after Create.
#include <cstdint>

#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CNonPlayerDeath;

constexpr int DEATH_EFFECT_JOINTS = 23;
constexpr int DEATH_EFFECT2_JOINTS_B = 6;

// What the creator hands over: the owner, the ghost's model file and texture package (with their
// sizes), its motion bank and the owner's joint works to copy. The owner is held through a checked
// reference: a ghost that outlives it (no longer kept by it) keeps its last pose and reads nothing
// of it, its joints included.
struct SDeathEffectParam {
  TWorkRef<CNonPlayerDeath> owner;
  void* model = nullptr;
  const void* textures = nullptr;
  uint32_t texturesSize = 0;
  const SMotionBank* motion = nullptr;
  CBone* const* joints = nullptr;
  int jointCount = DEATH_EFFECT_JOINTS;  // how many of the owner's joints exist
};

// The second model of the two-model ghost.
struct SDeathEffectParam2 {
  SDeathEffectParam a;
  void* modelB = nullptr;
  CBone* const* jointsB = nullptr;
  int jointCountB = DEATH_EFFECT2_JOINTS_B;
};

class CNonPlayerDeathEffect : public CWork {
 public:
  // Pooled create in the enemy work list with its 23 motion blocks; null (nothing kept) when
  // memory runs short.
  static CNonPlayerDeathEffect* Create(const SDeathEffectParam* param);
  // Item n of an enemy package of the given size; null when absent or outside.
  static void* PackageItem(void* package, uint32_t size, int n, uint32_t* itemSize = nullptr);

  // Sets the ghost up; a model that cannot be set removes the work before its first move.
  virtual void Start();

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CWorkPullBones<DEATH_EFFECT_JOINTS> mBoneFrames;
  SDeathEffectParam mParam;
  CBone* mpJoint[DEATH_EFFECT_JOINTS] = {};
  CDraw mDraw[2];  // the first carries the ghost
  float mTimer = 0.0f;
  float mStx[2] = {};
};

class CNonPlayerDeathEffect2 : public CWork {
 public:
  // As CNonPlayerDeathEffect with 23 + 6 motion blocks.
  static CNonPlayerDeathEffect2* Create(const SDeathEffectParam2* param);

  virtual void Start();

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CWorkPullBones<DEATH_EFFECT_JOINTS + DEATH_EFFECT2_JOINTS_B> mBoneFrames;
  SDeathEffectParam2 mParam;
  CBone* mpJointA[DEATH_EFFECT_JOINTS] = {};
  CBone* mpJointB[DEATH_EFFECT2_JOINTS_B] = {};
  CDraw mDraw[2];
  FMATRIX mExtraMatrix;  // the owner's joint 14 for owner id 24
  float mTimer = 0.0f;
  float mStx[2] = {};
};
