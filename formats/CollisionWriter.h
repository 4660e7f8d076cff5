#pragma once
// Collision data: 80-byte shape records, 56-byte polygon records and scenery grid files
// (little-endian), with every header field open to override for damaged files.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "high/collision/CCollision.h"
#include "high/collision/CCollisionGrid.h"
#include "low/LittleEndian.h"

namespace formats {

// A shape record of the kind, with the given floats from byte 16 on.
inline std::vector<uint8_t> ShapeRecord(uint8_t kind, std::initializer_list<float> values) {
  std::vector<uint8_t> record(COLLISION_SHAPE_BYTES, 0);
  record[offsetof(SCollisionShape, kind)] = kind;
  uint32_t at = offsetof(SCollisionShape, value);
  for (const float v : values) {
    WriteU32LE(record.data() + at, std::bit_cast<uint32_t>(v));
    at += 4;
  }
  return record;
}

using Corner = std::array<float, 3>;

struct PolySpec {
  Corner a, b, c;  // in the order that agrees with the normal
  uint16_t flags = 0;
  uint16_t attribute = 0;
};

// The polygon record of a triangle; its normal and plane offset come from its corners.
inline void AppendPoly(std::vector<uint8_t>* out, const PolySpec& poly) {
  const float e0[3] = {poly.b[0] - poly.a[0], poly.b[1] - poly.a[1], poly.b[2] - poly.a[2]};
  const float e1[3] = {poly.c[0] - poly.a[0], poly.c[1] - poly.a[1], poly.c[2] - poly.a[2]};
  float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (float& v : n) v /= length;
  const float d = -(n[0] * poly.a[0] + n[1] * poly.a[1] + n[2] * poly.a[2]);
  const size_t at = out->size();
  out->resize(at + COLLISION_POLY_BYTES, 0);
  uint8_t* p = out->data() + at;
  WriteU16LE(p + offsetof(SCollisionPoly, attribute), poly.attribute);
  WriteU16LE(p + offsetof(SCollisionPoly, flags), poly.flags);
  const Corner* corners[3] = {&poly.a, &poly.b, &poly.c};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      WriteU32LE(p + offsetof(SCollisionPoly, corner) + 12 * i + 4 * k, std::bit_cast<uint32_t>((*corners[i])[k]));
    }
  }
  for (int k = 0; k < 3; ++k) WriteU32LE(p + offsetof(SCollisionPoly, normal) + 4 * k, std::bit_cast<uint32_t>(n[k]));
  WriteU32LE(p + offsetof(SCollisionPoly, d), std::bit_cast<uint32_t>(d));
}

inline std::vector<uint8_t> PolyRecord(const PolySpec& poly) {
  std::vector<uint8_t> record;
  AppendPoly(&record, poly);
  return record;
}

// A level floor (facing up) over x0..x1, z0..z1 at height y, as two triangles.
inline std::vector<PolySpec> FloorQuad(float x0, float z0, float x1, float z1, float y, uint16_t flags = 0,
                                       uint16_t attribute = 0) {
  return {PolySpec{{x0, y, z0}, {x0, y, z1}, {x1, y, z0}, flags, attribute},
          PolySpec{{x1, y, z0}, {x0, y, z1}, {x1, y, z1}, flags, attribute}};
}

struct GridSpec {
  float min[3] = {0.0f, 0.0f, 0.0f};
  int32_t cellSize[3] = {500, 500, 500};
  int32_t count[3] = {2, 2, 2};
  std::vector<PolySpec> polygons;  // filed in every cell their bounding box meets
  // Header overrides.
  std::optional<uint32_t> tableOffset;
  std::optional<uint32_t> blockOffset;
};

// Header, cell table, the cells' lists, then the polygon block.
inline std::vector<uint8_t> WriteCollisionGrid(const GridSpec& spec) {
  const int cells = spec.count[0] * spec.count[1] * spec.count[2];
  std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(cells));
  for (size_t n = 0; n < spec.polygons.size(); ++n) {
    const PolySpec& poly = spec.polygons[n];
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      const float low = std::fmin(poly.a[k], std::fmin(poly.b[k], poly.c[k])) - spec.min[k];
      const float high = std::fmax(poly.a[k], std::fmax(poly.b[k], poly.c[k])) - spec.min[k];
      lo[k] = std::max(0, std::min(spec.count[k] - 1, static_cast<int>(low) / spec.cellSize[k]));
      hi[k] = std::max(0, std::min(spec.count[k] - 1, static_cast<int>(high) / spec.cellSize[k]));
    }
    for (int x = lo[0]; x <= hi[0]; ++x) {
      for (int y = lo[1]; y <= hi[1]; ++y) {
        for (int z = lo[2]; z <= hi[2]; ++z) {
          lists[static_cast<size_t>((x * spec.count[1] + y) * spec.count[2] + z)].push_back(
              static_cast<uint32_t>(COLLISION_POLY_BYTES * n));
        }
      }
    }
  }
  std::vector<uint8_t> file(COLLISION_GRID_HEADER_BYTES, 0);
  for (int k = 0; k < 3; ++k) {
    WriteU32LE(&file[8 + 4 * k], std::bit_cast<uint32_t>(spec.min[k]));
    WriteU32LE(&file[20 + 4 * k],
               std::bit_cast<uint32_t>(spec.min[k] + static_cast<float>(spec.cellSize[k] * spec.count[k])));
    WriteU32LE(&file[32 + 4 * k], static_cast<uint32_t>(spec.cellSize[k]));
    WriteU32LE(&file[44 + 4 * k], static_cast<uint32_t>(spec.count[k]));
  }
  // The offsets count from the base: the cell table stands right after the header.
  const uint32_t table = COLLISION_GRID_HEADER_BYTES - COLLISION_GRID_BASE;
  uint32_t at = table + 4 * static_cast<uint32_t>(cells);
  file.resize(COLLISION_GRID_BASE + at, 0);
  for (int cell = 0; cell < cells; ++cell) {
    WriteU32LE(&file[COLLISION_GRID_BASE + table + 4 * cell], at);
    for (const uint32_t offset : lists[static_cast<size_t>(cell)]) {
      file.resize(file.size() + 4);
      WriteU32LE(&file[COLLISION_GRID_BASE + at], offset);
      at += 4;
    }
    file.resize(file.size() + 4);
    WriteU32LE(&file[COLLISION_GRID_BASE + at], COLLISION_LIST_END);
    at += 4;
  }
  WriteU32LE(&file[60], spec.tableOffset.value_or(table));
  WriteU32LE(&file[64], spec.blockOffset.value_or(at));
  for (const PolySpec& poly : spec.polygons) AppendPoly(&file, poly);
  return file;
}

// The height of the rolling ground of RollingGroundGrid.
inline float RollingGround(float x, float z) { return 60.0f * std::sin(x / 300.0f) * std::cos(z / 400.0f); }

// Rolling ground of 100 x 50 squares of 100 units from the origin, two triangles each: 10,000
// polygons in cells of 500 (heights -500 to 1000).
inline std::vector<uint8_t> RollingGroundGrid() {
  GridSpec spec;
  spec.min[1] = -500.0f;
  spec.count[0] = 20;
  spec.count[1] = 3;
  spec.count[2] = 10;
  for (int i = 0; i < 100; ++i) {
    for (int k = 0; k < 50; ++k) {
      const float x0 = 100.0f * i, x1 = x0 + 100.0f, z0 = 100.0f * k, z1 = z0 + 100.0f;
      const Corner a{x0, RollingGround(x0, z0), z0}, b{x0, RollingGround(x0, z1), z1};
      const Corner c{x1, RollingGround(x1, z1), z1}, d{x1, RollingGround(x1, z0), z0};
      spec.polygons.push_back({a, b, d});
      spec.polygons.push_back({b, c, d});
    }
  }
  return WriteCollisionGrid(spec);
}

}  // namespace formats
