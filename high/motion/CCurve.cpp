/*
 * Evaluates cubic B-spline paths and keeps a table of up to ten of them, looked up by a 16-bit id.
 * Entry checks an item's size and point count, then points a free slot at the item's own bytes, so
 * that memory has to outlive the slot's use. GetPos maps 0..1 to the spline parameter and hands it
 * to Calc, which sums the nearby control points by weight. Point clamps the index, and that is
 * what repeats the end points.
 */
#include "high/motion/CCurve.h"

#include <cmath>

#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

constinit CCurveMgr gCurveMgr{};

namespace {
constexpr const char* kSource = "high/CCurveMgr";
}

float CurveBSplineWeight(float a) {
  const float b = std::fabs(a);
  if (b < 1.0f) return (3.0f * b * b * b - 6.0f * b * b + 4.0f) * 0.16666667f;
  if (b < 2.0f) {
    const float c = b - 2.0f;
    return -(c * c * c) * 0.16666667f;
  }
  return 0.0f;
}

FVECTOR CCurve::Point(int i) const {
  const int last = mSegments > 0 ? mSegments : 0;
  const int at = i < 0 ? 0 : (i > last ? last : i);
  const uint8_t* p = mpPoints + static_cast<size_t>(at) * CURVE_VERTEX_BYTES;
  return FVECTOR{ReadF32LE(p), ReadF32LE(p + 4), ReadF32LE(p + 8), 1.0f};
}

FVECTOR* CCurve::GetPos(FVECTOR* out, float t) const {
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // With 4 points mSegments is 3 and u runs from -1 to 4. At u = -1 the indices -2, -1 and 0 weigh
  // 1/6, 4/6 and 1/6 and all clamp to point 0, so the path starts exactly there.
  return Calc(out, t * static_cast<float>(mSegments + 2) - 1.0f);
}

FVECTOR* CCurve::Calc(FVECTOR* out, float u) const {
  FVECTOR sum{0.0f, 0.0f, 0.0f, 1.0f};
  const int n = mSegments;
  // Only i within two of u weigh anything (none beyond -4 .. n + 4, nor for a u that is not a
  // number); the sum runs over those of -2 .. n + 2.
  if (mpPoints != nullptr && u > -4.0f && u < static_cast<float>(n) + 4.0f) {
    int first = static_cast<int>(std::ceil(u - 2.0f));
    int last = static_cast<int>(std::floor(u + 2.0f));
    if (first < -2) first = -2;
    if (last > n + 2) last = n + 2;
    for (int i = first; i <= last; ++i) {
      const float w = CurveBSplineWeight(u - static_cast<float>(i));
      const FVECTOR p = Point(i);
      sum.x += w * p.x;
      sum.y += w * p.y;
      sum.z += w * p.z;
    }
  }
  *out = sum;
  return out;
}

void CCurveMgr::Reset() {
  for (int16_t& id : mIds) id = -1;
  mCount = 0;
}

CCurve* CCurveMgr::Find(int16_t id) {
  for (int i = 0; i < CURVE_MGR_SIZE; ++i) {
    // Unused slots hold the id -1, so without the count test a search for -1 would return an empty
    // curve.
    if (mIds[i] == id && i < mCount) return &mCurves[i];
  }
  return nullptr;
}

CCurve* CCurveMgr::Entry(const uint8_t* item, uint32_t size, int16_t id) {
  if (!KernelAssert(mCount < CURVE_MGR_SIZE, "false", kSource, 144)) return nullptr;
  if (CCurve* known = Find(id)) return known;
  if (item == nullptr || size < CURVE_HEADER_BYTES) {
    KernelAssert(false, "size", kSource, __LINE__);
    return nullptr;
  }
  const uint32_t count = ReadU32LE(item);
  // No points at all: nothing to evaluate.
  if (!KernelAssert(count != 0, "VtxNum >= 1", kSource, __LINE__)) return nullptr;
  // Computed in 64 bits because the product can wrap in 32: a count of 357913942 times 12 would
  // come out as 8.
  if (uint64_t{size} < CURVE_HEADER_BYTES + uint64_t{count} * CURVE_VERTEX_BYTES) {
    KernelAssert(false, "size", kSource, __LINE__);
    return nullptr;
  }
  // The result is not used: a single point is stored with mSegments 0, and GetPos then gives that
  // point for any t.
  KernelAssert(count >= 2, "VtxNum >= 2", "high/CCurve", 83);
  CCurve& curve = mCurves[mCount];
  curve.mSegments = static_cast<int32_t>(count - 1);
  curve.mWord = ReadU32LE(item + 4);
  curve.mpPoints = item + CURVE_HEADER_BYTES;
  mIds[mCount] = id;
  ++mCount;
  return &curve;
}
