#include "game/CCollisionScr.h"

// not built yet
bool CCollisionScr::CheckGround(const FVECTOR*, FVECTOR*, uint8_t*, uint32_t) { return false; }

// not built yet
bool CCollisionScr::CheckLine(const FVECTOR*, const FVECTOR*, FVECTOR*, uint8_t*, uint32_t) { return false; }
