#pragma once
// The character shells that CPlTavre's attack routines create, by what they are. Each answers the
// shell made, or null when none could be made (the attack goes on without it).
#include <cstdint>

#include "low/Vu0.h"

class CPlayer;
class CWork;

// The gun bullet from the muzzle toward the target: shell type 0..9, gun level 0..2.
CWork* CreateGunBullet(CPlayer* player, const FVECTOR* start, const FVECTOR* end, uint8_t shellType, int32_t gunLevel);
// The ShotGun blast: the end is written back as the point where the blast's line ends.
CWork* CreateShotGunBlast(CPlayer* player, const FVECTOR* start, FVECTOR* end, int32_t shotLevel, uint8_t shellType);
// The Sword's ground wave from bone 1's world matrix along the yaw; the flag selects its kind.
CWork* CreateSwordWave(CPlayer* player, const FMATRIX* boneWorld, int16_t yaw, uint8_t flag);
