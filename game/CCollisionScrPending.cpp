#include "game/CCollisionScr.h"

// not built yet
bool CCollisionScr::CheckGround(const FVECTOR*, FVECTOR*, SCollisionPoly*, uint32_t) { return false; }

// not built yet
bool CCollisionScr::CheckLine(const FVECTOR*, const FVECTOR*, FVECTOR*, SCollisionPoly*, uint32_t) { return false; }
