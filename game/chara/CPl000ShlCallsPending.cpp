#include "game/chara/CPl000ShlCalls.h"

CWork* CreateGunBullet(CPlayer*, const FVECTOR*, const FVECTOR*, uint8_t, int32_t) { return nullptr; }  // not built yet
CWork* CreateShotGunBlast(CPlayer*, const FVECTOR*, FVECTOR*, int32_t, uint8_t) { return nullptr; }  // not built yet
CWork* CreateSwordWave(CPlayer*, const FMATRIX*, int16_t, uint8_t) { return nullptr; }  // not built yet
