#pragma once
// The mission-wide utility functions that enemies, shells, stage gimmicks, cameras and items
// share: the boss-camera request, camera-distance fades, ground and line probes against the
// room's scenery, 16-bit yaw functions, a view-cone test, the enemy sound call, a weighted random
// pick, clamped steps and a piecewise-linear table. The world is reached through the game context.
//
// Yaws are signed 16-bit angles, 65536 units a turn.
#include <cstdint>

#include "low/Vu0.h"

class IActor;
struct SAttackStatus;
struct SCollisionPoly;

// The boss camera's request, read by the boss camera every frame.
struct BossCameraRequest {
  // Slot 0 the target, slot 1 the second object; mode 5 lists the enemies of id 44 in slots 0 to 3.
  IActor* object[4];
  uint8_t changed;    // 0 after a mode request, 1 after a sub-step request
  uint8_t mode;       // 1 to 14
  uint8_t subStep;
};
extern BossCameraRequest gBossCameraRequest;

// The request's second word names a second object the camera keeps to while the target is gone
// (every boss passes none).
void UtilReqBossCamera(int8_t mode, IActor* target, IActor* second);
void UtilReqBossCameraStep(uint8_t step);
// An actor that goes leaves the request's slots, so that the camera never follows a freed work.
void UtilForgetBossCameraObject(const IActor* actor);

// Fades by the distance from the bound camera's eye (in the XZ plane, or in 3D): false at or
// beyond far (outputs kept); at or within near t = 0 and the near value; in between the value
// runs linearly from the near value to the far one.
bool UtilCalcCameraFadeXZ(uint8_t* value, float* t, const FVECTOR* position, float farDistance, float nearDistance,
                          uint8_t farValue, uint8_t nearValue);
bool UtilCalcCameraFade(uint8_t* value, float* t, const FVECTOR* position, float farDistance, float nearDistance,
                        uint8_t farValue, uint8_t nearValue);

// The polygon flags a probe of this owner ignores: 0x40 player, 0x02 player shell, 0x10 enemy,
// 0x20 enemy shell, 0 for anything else or no owner.
uint32_t UtilCollisionMaskByKind(const IActor* owner);
// The height above the ground below the position; 0 without ground.
float UtilGetHeightAboveGround(const FVECTOR* position, const IActor* owner);
// Puts the position on the ground below it when the ground lies no more than `limit` below it
// (probing from 130 above). The hit (may be null) receives the ground polygon.
bool UtilSetOnGround(float limit, FVECTOR* position, SCollisionPoly* hit, const IActor* owner);
// Tests the move from previous to *position against the room's scenery (what it ignores follows
// the owner's actor kind). On a hit the position goes back in front of the hit plane, mirrored,
// the displacement is scaled by the restitution and reflected about the plane's normal, hit (when
// not null) receives the polygon, and the result is true; no hit changes nothing.
bool UtilBounce(FVECTOR* position, const FVECTOR* previous, FVECTOR* displacement, float restitution,
                SCollisionPoly* hit, IActor* owner);

// The yaw from `from` to `to`.
int16_t UtilCalcRotYToTarget(const FVECTOR* to, const FVECTOR* from);
// Moves the angle by at most `step` toward using up `rest`; true when the rest was used up.
bool UtilStepAngle(int16_t* angle, int16_t* rest, int16_t step);
// True when the target lies within half the field of view of the facing and within the range
// (in the XZ plane).
bool UtilCheckViewCone(const FVECTOR* target, const FVECTOR* origin, int16_t facing, uint16_t fov, float range);
FVECTOR* UtilMoveByRotY(FVECTOR* position, int16_t yaw, float speedXZ, float speedY, float t);
// The 3D distance from the room's player; a very large value without a player.
float UtilDistToPlayer(const FVECTOR* point);
FVECTOR* UtilScaleVector(FVECTOR* out, const FVECTOR* in, float factor);

// The sound set of an enemy id; ids without one are reported and passed unchanged.
int UtilEnemySoundSet(int enemyId);
// Plays numbers & 0xFFFF of the enemy's sound set at the position, and with alsoSecond the
// system sound numbers >> 16 (when not 0).
void UtilPlayEnemySe(uint32_t numbers, const FVECTOR* position, int8_t enemyId, int32_t extra, uint8_t alsoSecond);

// An index 0..count-1 picked by weights in percent (one draw; the last weight is not read).
int32_t UtilRandomPick(int32_t count, const float* weights);
float UtilAddLimit(float value, float max, float step);
float UtilSubLimit(float value, float min, float step);
int32_t UtilAddLimitInt(int32_t value, int32_t max, int32_t step);
int32_t UtilSubLimitInt(int32_t value, int32_t min, int32_t step);
// The y of x on the polyline through count (x, y) pairs sorted by x.
float UtilLerpTable(const float* points, int count, float x);

// Every actor on the main player's lock-on list receives OnDeath (or, with a type, OnDamageMode2
// after the record's damage type was set) from the player. A null record is a default one.
void UtilDamageLockOnTargets(SAttackStatus* record);
void UtilDamageLockOnTargetsType(SAttackStatus* record, uint8_t type);
