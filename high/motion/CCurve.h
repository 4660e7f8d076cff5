#pragma once
// Curve paths: a uniform cubic B-spline over a list of control points with the end points
// repeated, so that the path runs from exactly the first point to exactly the last; and the
// registry of the curves of the effect packages.
//
// Curve item (in an effect package, little-endian, used in place):
//   0  u32              vertex count
//   4  u32              kept with the curve, not read by it
//   8  count x 3 x f32  control points x, y, z
#include <cstdint>

#include "low/Vu0.h"

constexpr uint32_t CURVE_HEADER_BYTES = 8;
constexpr uint32_t CURVE_VERTEX_BYTES = 12;
constexpr int CURVE_MGR_SIZE = 10;

// The cubic B-spline basis: (3b^3 - 6b^2 + 4) / 6 for b = |a| < 1, -(b - 2)^3 / 6 below 2, else 0.
float CurveBSplineWeight(float a);

class CCurve {
 public:
  // The point at t in [0, 1] (below 0 or not a number: 0; above 1: 1); w = 1.
  FVECTOR* GetPos(FVECTOR* out, float t) const;
  // The point at spline parameter u (-1 at the start, n + 1 at the end).
  FVECTOR* Calc(FVECTOR* out, float u) const;
  int GetSegmentCount() const { return mSegments; }
  uint32_t GetWord() const { return mWord; }

  int32_t mSegments = 0;          // vertex count - 1
  uint32_t mWord = 0;             // the item's second word
  const uint8_t* mpPoints = nullptr;  // the first control point, in the package

 private:
  FVECTOR Point(int i) const;
};

class CCurveMgr {
 public:
  constexpr CCurveMgr() {
    for (int16_t& id : mIds) id = -1;
  }

  void Reset();
  CCurve* Find(int16_t id);
  // The item is `size` bytes. Full: reported, null (even for a known id). A known id: its curve.
  // A vertex count of 0 or an item shorter than its points: refused (reported), null. A count
  // of 1 is reported and stored.
  CCurve* Entry(const uint8_t* item, uint32_t size, int16_t id);
  int GetCount() const { return mCount; }

 private:
  int16_t mIds[CURVE_MGR_SIZE] = {};
  CCurve mCurves[CURVE_MGR_SIZE] = {};
  int32_t mCount = 0;
};

extern CCurveMgr gCurveMgr;
