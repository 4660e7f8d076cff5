#include "game/ui/CUIDDemoDigest.h"

CUIDDemoDigest* CUIDDemoDigest::Create(SLoadOne*, int, uint8_t) { return nullptr; }  // not built yet
