#pragma once
// The free-flying copy of one of the twin-blade fighter's two blades. Hidden while the hand holds
// the blade; when the owner is disarmed or dies it flies off, spins and sticks where it lands;
// recalled, it flies back into the hand as an attack; a fallen pair member's blade rises at the
// arena's fixed place for the partner to take. It reads four values of its owner (action, blade
// side, shell signal, life stage) through a checked reference and sends nothing back.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/em000/CEm000.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm026;

constexpr int EM026_THROWN_BONES = 3;

enum : int16_t {
  EM026_BLADE_HELD = 0,
  EM026_BLADE_THROWN = 1,
  EM026_BLADE_RECALL = 2,
  EM026_BLADE_DROPPED = 3,  // thrown by the death: no recall
  EM026_BLADE_RISE = 4,
};

class CEm026Shl00 : public CNonPlayer {
 public:
  CEm026Shl00() = default;
  ~CEm026Shl00() override;

  // The blade of hand `side` (0 first, 1 second) from the owner's items; null, reported "FALSE",
  // when its model has more joints than the thrown copy holds, or when memory runs out.
  static CEm026Shl00* Create(CEm026* owner, int side);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void PostMove() override;
  void PreMove() override {}
  void Setup() override;

  // The owner while its work runs; null once it is gone.
  CEm026* Owner() const;
  void ChangeAction(int action);

  CWorkPullBones<EM026_THROWN_BONES> mBoneFrames;
  CBone* mpBone[EM026_THROWN_BONES] = {};
  int mBoneNum = 0;
  FMATRIX mWorldMatrix{};
  CEmItems mItems;
  CDraw mDraw;
  SMotionBank mMotion{};
  CCollisionMgr mCollision;
  uint8_t mColList[COLLISION_ENTRY_BYTES] = {5, 0, 0, 0};
  uint8_t mColShape[COLLISION_SHAPE_BYTES] = {};
  uint8_t mSide = 0;
  FVECTOR mVel{};
  FVECTOR mAccel{};
  FVECTOR mVelLimit{};
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  int16_t mAction = EM026_BLADE_HELD;
  int16_t mPrevAction = -1;
  uint8_t mCollisionOn = 1;
  uint8_t mShown = 0;  // the model is shown: only then does it move its volume and draw
  CWorkRef mOwnerRef;
  int8_t mOwnerId = 0;
  float mTargetDist = 0.0f;
  float mTargetHeight = 0.0f;
  float mSeInterval = 0.0f;
  float mSeCount = 0.0f;
  int16_t mYaw = 0;
  int16_t mAngleX = 0;
  int16_t mAngleZ = 0;

 private:
  bool Run();
  void ChooseAction(const CEm026& owner);
  void ActHeld();
  void ActThrown(const CEm026& owner);
  void ActRecall(const CEm026& owner);
  void ActRise();
  void PlaceAtHand(const CEm026& owner);
  const FMATRIX* HandBone(const CEm026& owner) const;
  bool MoveFlat();
  bool MoveVertical();
  void FlightSound(uint32_t number);
  void SetFlightInterval(float interval);
  void Sound(uint32_t number, const FVECTOR* at = nullptr);
  void SetMotion(int index);
  void AdvanceMotion();
  bool MotionEnded();
  void ShowParts(bool on);
  uint8_t& Step() { return CWork::mStep[1]; }
};
