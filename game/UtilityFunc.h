#pragma once
// The mission-wide utility functions that enemies, shells, gimmicks and cameras share.
#include <cstdint>

#include "low/Vu0.h"

class IActor;
struct SCollisionPoly;

// Tests the move from previous to *position against the room's scenery (what it ignores follows
// the owner's actor kind). On a hit the position goes back in front of the hit plane, the
// displacement is reflected about the plane's normal and scaled by restitution, hit (when not
// null) receives the polygon, and the result is true; no hit changes nothing.
bool UtilBounce(FVECTOR* position, const FVECTOR* previous, FVECTOR* displacement, float restitution,
                SCollisionPoly* hit, IActor* owner);

// Plays numbers & 0xFFFF of the enemy's sound set at the position, and with alsoSecond the
// system sound numbers >> 16 (when not 0).
void UtilPlayEnemySe(uint32_t numbers, const FVECTOR* position, int8_t enemyId, int32_t extra, uint8_t alsoSecond);
