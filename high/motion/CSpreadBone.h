#pragma once
// Scatters the bones (or plain world matrices) of a broken model: each listed bone flies off from
// bone 0 with a random speed, falls, spins and bounces off the scenery; bones of one group share
// one velocity.
#include <cstdint>

#include "low/Vu0.h"

class CBone;
class IActor;
struct SCollisionPoly;

constexpr int MOD_JNT_MAX = 44;
constexpr uint8_t SPREAD_BONE_END = 0xFF;

// The owner's spread parameters.
struct SSpreadParam {
  float minSpeed;
  float maxSpeed;
  float gravity;          // added to the vertical velocity per unit of step
  float gravityGrowth;    // factor on gravity after every update
  float gravityLimit;
  float damping;          // factor on the horizontal velocity every update
  float restitution;      // of the bounce
  float unused;
  int32_t rotationMode;   // 0 no spin, 1 free entries spin, 2 free entries spin once they hit
  const uint8_t* bones;   // (bone, group, linked) triples, ended by a bone of SPREAD_BONE_END
};

// The scenery bounce test (UtilBounce's form).
using SpreadBounceFn = bool (*)(FVECTOR* position, const FVECTOR* previous, FVECTOR* velocity, float restitution,
                                SCollisionPoly* hit, IActor* owner);

class CSpreadBone {
 public:
  struct Entry {
    CBone* pBone;        // mode 1
    FMATRIX* pMatrix;    // mode 2
    FVECTOR position;    // the world translation before the last move
    FVECTOR velocity;    // w 1
    uint8_t group;
    uint8_t linked;      // 1: the group follows this entry's bounces, and it does not spin
    uint8_t hitCount;    // 0-10
  };

  CSpreadBone() = default;
  virtual ~CSpreadBone() = default;

  // Takes the listed bones of one of the arrays (bones: mode 1, matrices: mode 2), draws their
  // velocities and runs Update (0). Triples naming a bone of 44 or more, or beyond boneCount,
  // are reported and skipped.
  void Init(CBone** bones, FMATRIX* matrices, const SSpreadParam* param, int boneCount, IActor* owner);
  void SetBone(CBone** bones, const SSpreadParam* param, int boneCount, IActor* owner) {
    Init(bones, nullptr, param, boneCount, owner);
  }
  // Spins, moves and accelerates the entries by step units.
  void Update(float step);
  // Bounces the entries off the scenery; returns the entry count.
  int CheckCollision();
  void AddVelocity(const FVECTOR* v);

  int GetEntryNum() const { return mEntryNum; }
  const Entry& GetEntry(int i) const { return mEntry[i]; }
  float GetGravity() const { return mGravity; }

  // Test seam: the bounce test (null restores UtilBounce).
  static void SetBounceForTest(SpreadBounceFn bounce);

 private:
  FMATRIX* World(const Entry& entry) const;

  Entry mEntry[MOD_JNT_MAX] = {};
  int32_t mEntryNum = 0;
  int32_t mBoneNum = 0;
  float mGravity = 0.0f;
  float mGravityGrowth = 0.0f;
  float mGravityLimit = 0.0f;
  float mDamping = 0.0f;
  float mRestitution = 0.0f;
  int32_t mRotationMode = 0;
  int32_t mMode = 0;  // 1 bones, 2 world matrices
  IActor* mpOwner = nullptr;
};
