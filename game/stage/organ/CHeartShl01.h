#pragma once
// The heart's homing orbs: a volley rises out of the heart's muzzle to fan-out points, hovers
// toward the player until each orb's delay ends, then homes on the player and bursts on its
// first contact. An orb ends with its effect, with the heart, or when its flight runs out.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEffectBase;
class CStageSetHeart;

constexpr int HEART_ORB_SLOTS = 11;  // rows of the fan-out tables; a volley uses at most nine
constexpr uint32_t HEART_ORB_CONTACT_BITS = 0x30141;

enum : uint8_t {
  HEART_ORB_RISE = 0,
  HEART_ORB_HOVER = 1,
  HEART_ORB_ATTACK = 2,
};

class CHeartShl01 : public CShell {
 public:
  CHeartShl01();
  ~CHeartShl01() override;

  // One orb at the position, place `index` of its volley, hovering `delay` frames before it
  // homes. Null when the pool has no room.
  static CHeartShl01* Create(CStageSetHeart* heart, const FVECTOR* position, int index, float delay);
  // `count` orbs out of the point (0, 0, 250) of the joint matrix, orb i hovering (i + 1) x 5 + 15
  // frames; false without a heart or a joint matrix.
  static bool CreateVolley(CStageSetHeart* heart, const FMATRIX* joint, int count);

  void Move() override;
  void Setup() override;
  void Draw() override {}
  void OnExit() override {}
  void OnKillRequest() override;

  uint8_t GetPhase() const { return mStep[1]; }
  int GetIndex() const { return mIndex; }
  float GetDelay() const { return mDelay; }
  bool IsMoving() const { return mMoving != 0; }
  const FVECTOR& GetLaunchPoint() const { return mLaunch; }
  CEffectBase* GetEffect() const;
  CCollisionMgr& GetCollisionMgr(int i) { return i == 0 ? mCollision[0] : mCollision[1]; }

 private:
  void Frame();
  // True when a volume of either manager met something this frame.
  bool Touched() const;
  void Fly(const FVECTOR* target, float s);
  void UseBlock(int block);
  // The rise direction of the index turned by the yaw about the vertical axis.
  FVECTOR RiseDirection() const;
  void BuildMatrix();

  FMATRIX mMatrix{};
  CCollisionMgr mCollision[2];
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  CWorkRef mEffect;
  CWorkRef mHeart;
  int32_t mIndex = 0;
  float mDelay = 0.0f;
  float mSoundTimer = 0.0f;
  float mFlight = 0.0f;  // the current block's flight time
  int16_t mYaw = 0;
  FVECTOR mLaunch{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mMoving = 0;
  const FMATRIX* mpMatrices[1] = {};
};
