#pragma once
// A strip of points joined by springs (a scarf, a rope, a weapon's chain): the points hang between
// pinned ends that follow the owner's matrix, fall, are pulled back by their links, slow down,
// bounce off a floor level and are pushed out of capsules around the owner's bones. The owner
// calls Update once a frame and reads the current positions back to draw.
//
// Parameter text (read up to "End"): "ClothSim1D" n spacing (the spacing acts in whole units),
// "Gravity" x y z, "SpringForce" f, "Damping" f, "MaxSpeed" f, "FloorLevel" f, "Cut" a b.
// Collision entries and shapes have the layouts of the chain constraint (CCnsChain.h).
#include <cstdint>

#include "low/KernelCHeapFrame.h"
#include "low/Vu0.h"

class CBone;

constexpr int CLOTH_LINK_SLOTS = 8;
constexpr int CLOTH_LINK_MAX = 7;
constexpr uint8_t CLOTH_NO_LINK = 255;
// Link targets are point numbers in a byte, 255 meaning none.
constexpr int CLOTH_POINT_MAX = 255;

struct SClothPoint {
  // Both position buffers and the rest position.
  void SetPos(float x, float y, float z);
  // Everything zero, mass 1, no links, not pinned, no anchor.
  void Reset();

  FVECTOR position[2];   // the simulator's current buffer index picks one
  FVECTOR rest;          // in the simulator's own space; pinned points sit at rest x matrix
  FVECTOR velocity;
  float mass;
  float linkRest[CLOTH_LINK_SLOTS];
  uint8_t linkTarget[CLOTH_LINK_SLOTS];
  uint8_t linkEnabled[CLOTH_LINK_SLOTS];
  int32_t linkCount;
  uint8_t pinned;
  int32_t anchor;        // a point whose link limits this point's distance; -1 none
};

class CClothSim1D {
 public:
  CClothSim1D() = default;
  ~CClothSim1D() { Release(); }
  CClothSim1D(const CClothSim1D&) = delete;
  CClothSim1D& operator=(const CClothSim1D&) = delete;

  // Room for n points (1 to 255) in the simulator's heap frame, then Setup; false (nothing made)
  // when refused or without room.
  bool Create(int n, int spacing);
  // A straight strip along X, neighbours linked, the ends pinned, at rest under the identity.
  void Setup(SClothPoint* points, int n, float spacing);
  bool Release();
  // Every point to rest x matrix; flips the current buffer.
  void ResetPos(const FMATRIX* matrix);
  // Switches the links between a and b on or off, adding the pair when neither exists.
  void SetLink(int a, int b, bool on);
  // Collision capsules carried by bones: count entries over boneCount bones and shapeCount
  // shapes; entries naming others are reported and never tested.
  void SetBoneCollision(CBone** bones, int boneCount, const uint8_t* entries, const uint8_t* shapes, int shapeCount,
                        int count);
  // Reads a parameter text; 0 when it ended with "End", 1 when the text ran out first.
  int LoadParam(const char* text);
  bool Update(const FMATRIX* matrix);

  SClothPoint* GetPoints() const { return mpPoints; }
  int GetPointNum() const { return mPointNum; }
  const FVECTOR& GetPos(int i) const { return mpPoints[i].position[mCurrent]; }

  SClothPoint* mpPoints = nullptr;
  int32_t mCurrent = 0;
  // A new simulator's state; a parameter text overrides it.
  float mSpringForce = 0.3f;
  float mDamping = 0.98f;
  float mFloorFriction = 0.95f;  // no keyword: owners set it
  float mMaxSpeed = 50.0f;
  float mGravity[3] = {0.0f, -0.1f, 0.0f};
  int32_t mPointNum = 0;
  CHeapFrame mHeapFrame;
  int32_t mTextPointNum = 0;
  float mSpacing = 0.0f;
  uint8_t mFixedLength = 0;      // 1: every link rests at the spacing
  CBone** mppCollisionBones = nullptr;
  const uint8_t* mpCollisionEntries = nullptr;
  const uint8_t* mpCollisionShapes = nullptr;
  int32_t mCollisionCount = 0;
  int32_t mCollisionBoneNum = 0;
  int32_t mCollisionShapeNum = 0;
  int32_t mMode = 0;             // 0 simulate, 1 straight line between the ends
  float mFloorLevel = -999999.0f;
  float mStep = 1.0f;

 private:
  void UpdateSimulate(const FMATRIX* matrix);
  void UpdateLine();
  // Pushes p out of the collision capsules; true when any pushed it.
  bool Collide(FVECTOR* p) const;
};
