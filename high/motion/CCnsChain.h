#pragma once
// A swinging chain of bones (hair, tails, cloth strips): each owned bone follows its animated
// pose stiffly and otherwise moves as a damped point under gravity, wind and a spring that keeps
// its distance from its parent, pushed out of collision capsules and held above a floor.
//
// Collision entries (4 bytes each): +0 u8 flags (bit 3 active), +1 u8 collision bone, +2 u16
// shape. Collision shapes (80 bytes each): +16 end 0 and +32 end 1 (4 x f32, in the bone's
// space), +48 f32 radius.
#include <cstdint>

#include "high/collision/CCollisionCalc.h"
#include "high/motion/CConstraint.h"

class CTextScan;

constexpr uint32_t CNS_COLLISION_ENTRY_BYTES = 4;
constexpr uint32_t CNS_COLLISION_SHAPE_BYTES = 80;
constexpr uint8_t CNS_COLLISION_ACTIVE = 0x08;

// The world capsule of a collision entry: its shape's ends through its collision bone's world
// matrix, and the shape's radius. False when the entry names a bone or shape outside the tables.
bool CnsEntryCapsule(SCapsule* out, const uint8_t* entry, CBone* const* bones, int boneCount, const uint8_t* shapes,
                     int shapeCount);
// Reports each of count entries whose bone or shape lies outside the tables.
void CnsCheckEntries(const uint8_t* entries, int count, int boneCount, int shapeCount, const char* source, int line);

class CCnsChain final : public CConstraint {
 public:
  void Init();
  void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) override;

  // Keeps the bone array (boneCount bones) and reads section "ClothNo <clothNo>" of a cloth
  // parameter text. Returns non-zero when the text ended before the section's "End".
  int LoadParam(CBone** bones, int boneCount, const char* text, int clothNo);
  // Reads keywords up to "End" (0) or the end of the text (non-zero).
  int ParseParam(CTextScan* scan);
  // The number after the first "ClothNum", 0 without one.
  static int GetClothNum(const char* text);
  // Collision against world-space capsules (clears the entry tables).
  void SetCapsules(const SCapsule* const* capsules, int count);
  // Collision against shapes carried by bones (clears the capsules): count entries naming
  // collision bones below boneCount and shapes below shapeCount; others are reported and skipped.
  void SetBoneCollision(CBone** bones, int boneCount, const uint8_t* entries, const uint8_t* shapes, int shapeCount, int count);

  CBone** mppBones = nullptr;
  int32_t mBoneNum = 0;
  CBone** mppCollisionBones = nullptr;
  int32_t mCollisionBoneNum = 0;
  const SCapsule* const* mppCapsules = nullptr;
  int32_t mCollisionCount = 0;
  const uint8_t* mpEntries = nullptr;
  const uint8_t* mpShapes = nullptr;
  int32_t mShapeNum = 0;
  float mStiffness = 0.3f;
  float mMaxSpeed = 50.0f;
  float mSpringForce = 0.05f;
  int32_t mWindParent = 0;   // the bone whose world matrix turns a local wind
  uint8_t mWindLocal = 0;
  float mFloorLevel = -999999.0f;
  float mDamping = 0.99f;
  int32_t mWindType = 0;
  float mWind[2][3] = {};    // the chain blows by the second copy
  float mGravity[3] = {0.0f, -0.2f, 0.0f};
  float mRate = 1.0f;        // 0 freezes the chain
  int32_t mLimitLength = 1;

 private:
  // Pushes the point out of the collision volumes; true when any pushed it.
  bool Collide(FVECTOR* point) const;
};
