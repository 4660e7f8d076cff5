#pragma once
// World shapes for collision tests: points, axis-aligned boxes and triangles with their normals.
#include <cmath>

#include "high/collision/CCollisionCalc.h"

namespace rigs {

inline FVECTOR P(float x, float y, float z) { return FVECTOR{x, y, z, 1.0f}; }

// A box around a centre with half extents, corners and normals in the box's slot order.
inline SBox AxisBox(float cx, float cy, float cz, float hx, float hy, float hz) {
  static constexpr float kCorners[8][3] = {{1, 1, 1},  {1, 1, -1},  {-1, 1, 1},  {-1, 1, -1},
                                           {1, -1, -1}, {1, -1, 1}, {-1, -1, -1}, {-1, -1, 1}};
  static constexpr float kNormals[6][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}};
  SBox box;
  for (int i = 0; i < 8; ++i) {
    box.corner[i] = P(cx + hx * kCorners[i][0], cy + hy * kCorners[i][1], cz + hz * kCorners[i][2]);
  }
  for (int i = 0; i < 6; ++i) box.normal[i] = FVECTOR{kNormals[i][0], kNormals[i][1], kNormals[i][2], 0.0f};
  return box;
}

// A triangle whose normal follows its corner order.
inline STriangle Triangle(const FVECTOR& a, const FVECTOR& b, const FVECTOR& c) {
  const float e0[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const float e1[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  FVECTOR n{e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0], 0.0f};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = FVECTOR{n.x / length, n.y / length, n.z / length, 0.0f};
  return STriangle{{a, b, c}, n};
}

}  // namespace rigs
