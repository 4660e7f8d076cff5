#pragma once
// The scenery collision of the room's stage: probes against its collision grids.
#include <cstdint>

#include "low/Vu0.h"

// A polygon record of a collision grid as the probes copy it out: u8 surface attribute at 0,
// u16 flags at 2, three vertices (3 x f32) at 4, 16 and 28, the unit normal (3 x f32) at 40 and
// the plane offset (f32) at 52, little-endian.
constexpr int COLLISION_POLY_BYTES = 56;
constexpr int COLLISION_POLY_NORMAL = 40;

class CCollisionScr {
 public:
  // The highest ground below the point: true with the ground point and (when given) its polygon
  // record. The mask holds the polygon flags this caller ignores.
  bool CheckGround(const FVECTOR* point, FVECTOR* ground, uint8_t* record, uint32_t mask);
  // The hit nearest to start on the segment: true with the hit point and (when given) its
  // polygon record.
  bool CheckLine(const FVECTOR* start, const FVECTOR* end, FVECTOR* hit, uint8_t* record, uint32_t mask);
};
