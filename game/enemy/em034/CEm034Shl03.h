#pragma once
// The gunner boss's wire: its head flies out of the large weapon, anchors where it strikes scenery,
// and the wire is drawn in four segments between the weapon and the head while she swings. It
// ends as soon as her action leaves the wire sequence, or when she is gone.
#include <cstdint>

#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em034/CEm034Shell.h"
#include "game/world/CDraw.h"
#include "high/motion/CCnsMatrix.h"
#include "high/work/CWorkPull.h"

class CEm034;

constexpr int EM034_WIRE_SEGMENTS = 4;
constexpr int EM034_WIRE_POINTS = 5;
constexpr float EM034_WIRE_SEGMENT_LENGTH = 70.0f;

class CEm034Shl03 : public CEm034Shell {
 public:
  CEm034Shl03();

  // In the shell work list with the wire's four segment bones; null when the pool is full.
  static CEm034Shl03* Create(const FVECTOR& position, const FVECTOR& velocity, const CEmItems& items, CEm034* owner);
  // The owner's actions during which the wire stays.
  static bool KeepsWire(int32_t action);

  void Setup() override;
  void SetPos(const FVECTOR* position) override;
  void PostMove() override;
  void Draw() override;
  void OnExit() override;

  CEm034* Owner() const;

  CEmItems mItems;
  CDraw mHead;
  CDraw mWire;
  CWorkRef mOwner;
  CWorkPullBones<EM034_WIRE_SEGMENTS> mBoneFrames;
  CBone* mpBones[EM034_WIRE_SEGMENTS] = {};
  CCnsMatrix mSegment[EM034_WIRE_SEGMENTS];
  FVECTOR mPoint[EM034_WIRE_POINTS] = {};

 protected:
  void Flight() override;
  void EndStep() override;
  void Remove() override { KillSelf(); }

 private:
  // False (step 3) when the owner is gone or its action left the wire sequence.
  bool OwnerKeepsWire();
  void HeadMatrix(bool anchored);
};
