#pragma once
// The scenery collision of the room's stage: probes against its collision grids.
#include <cstdint>

#include "high/CCollision.h"
#include "low/Vu0.h"

class CCollisionScr {
 public:
  // The highest ground below the point: true with the ground point and (when given) its polygon.
  // The mask holds the polygon flags this caller ignores.
  bool CheckGround(const FVECTOR* point, FVECTOR* ground, SCollisionPoly* poly, uint32_t mask);
  // The hit nearest to start on the segment: true with the hit point and (when given) its polygon.
  bool CheckLine(const FVECTOR* start, const FVECTOR* end, FVECTOR* hit, SCollisionPoly* poly, uint32_t mask);
};
