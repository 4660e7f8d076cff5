#pragma once
// The twin-blade fighter's attack shells. None has a model: an effect that follows the shell's
// world matrix shows the attack, and one to four spheres carry it.
//   type 0  shot: one sphere flying straight, pitched toward a point above the player;
//   type 3  advancing burst: two stacked spheres; each burst spawns the next 200 further on,
//           turned toward the player, up to chain number 12;
//   type 4  spinning ring: four spheres circling the spawn point while the circle widens;
//   type 5  shock ring: four spheres on a fast-widening circle on the ground.
// The owner is held through a checked reference: once its work is gone the shell goes too.
#include <cstdint>

#include "game/enemy/em000/CEm000.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEm026;

constexpr int EM026_SHOT_LIFE = 300;            // frames a shot may fly without touching anything
constexpr float EM026_SHOT_GRID_MARGIN = 1000.0f;  // how far outside the room's grid it may fly
constexpr int EM026_BURST_CHAIN_LAST = 12;

class CEm026Shl01 : public CShell {
 public:
  CEm026Shl01() = default;
  ~CEm026Shl01() override;

  // A shell of `type` at `position` facing `yaw`; `chainNo` is a burst's place in its chain. Null
  // when it cannot be made.
  static CEm026Shl01* Create(const CEmItems& package, CEm026* owner, int type, int16_t yaw, const FVECTOR* position,
                             int chainNo);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override {}
  void Setup() override;

  // The owner while its work runs; null once it is gone.
  CEm026* Owner() const;
  CWork* Effect() const { return mEffect.Get(); }

  CEmItems mItems;  // the owner's items, passed on to the next burst
  CWorkRef mOwnerRef;
  CWorkRef mEffect;
  CCollisionMgr mCollision;
  uint8_t mColList[4][COLLISION_ENTRY_BYTES] = {};
  uint8_t mColShape[4][COLLISION_SHAPE_BYTES] = {};
  FMATRIX mWorldMatrix{};
  FMATRIX mVolumeMatrix[4]{};
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  float mLife = 0.0f;  // a shot's flight time left
  float mSpeedZ = 0.0f;
  float mSeInterval = 0.0f;
  float mSeCount = 0.0f;
  float mRingRadius = 0.0f;
  int mChainNo = 0;
  int8_t mOwnerId = 0;
  uint8_t mType = 0;
  uint8_t mSpawned = 0;
  int16_t mYaw = 0;
  int16_t mAngleX = 0;
  int16_t mRingAngle = 0;

 private:
  bool Run();
  void StartShot();
  void StartBurst();
  void StartVolumes(int count, const float* heights, float radius, int attack, uint32_t hitMask, bool ring);
  void FollowEffect(int number, int linkMode);
  void ReleaseVolumes();
  bool RunShot();
  bool RunBurst();
  bool RunSpinRing();
  bool RunShockRing();
  void PlaceRing(int16_t spin, const int16_t* offsets, const float* heights);
  void LoopSound(uint32_t number);
  void SetLoopInterval(float interval);
  void Sound(uint32_t number);
  void Finish();
};
