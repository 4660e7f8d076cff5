#pragma once
// The enemies' shared vector helpers that the boss camera uses as well: the direction angles from
// one point to another, turning a vector about Y (and X), and the per-axis blend of two vectors.
#include <cstddef>
#include <cstdint>

#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

// out := (pitch, yaw, 0, 1) in radians from 16-bit angles: pitch atan2(-(to.y - from.y), the
// distance), yaw atan2(to.x - from.x, to.z - from.z); a positive pitch looks down.
void EmSubGetDirAngle(const FVECTOR* from, const FVECTOR* to, FVECTOR* out);
// out := in turned about Y by the angle (radians); (0, 0, 1) turns to (sin a, 0, cos a).
FVECTOR* EmSubRotateVecY(FVECTOR* out, float angle, const FVECTOR* in);
// out := in turned about X by a, then about Y by b (radians).
void EmSubRotateVecXY(FVECTOR* out, float a, float b, const FVECTOR* in);
// v := v t + other (1 - t) in x, z and w, and v.y t y + other.y (1 - t y).
void EmSubBlendVec(FVECTOR* v, const FVECTOR* other, float t, float ty);

class CBone;
class CCollisionMgr;
class CCollisionScr;
class CCom;
class CEnemySetCtrl;
class CWork;
class IActor;
class CPlayer;
class IDraw;
class CShell;
class CShell2;

// A body's transform as EmSubSetWorldMatrix fills it: position, rotation (radians, applied X, Y,
// Z), scale and the world matrix built from them. The leading word belongs to the record's owner
// and is left alone.
struct SEmSubTransform {
  uint32_t head;    // 0x00
  FVECTOR pos;      // 0x10
  FVECTOR rot;      // 0x20
  FVECTOR scale;    // 0x30
  FMATRIX matrix;   // 0x40
};
static_assert(sizeof(SEmSubTransform) == 0x80);
static_assert(offsetof(SEmSubTransform, pos) == 0x10 && offsetof(SEmSubTransform, rot) == 0x20 &&
              offsetof(SEmSubTransform, scale) == 0x30 && offsetof(SEmSubTransform, matrix) == 0x40);

// The status flag of an enemy whose shells must end with it.
constexpr uint32_t EM_STATUS_SHELLS_END = 4;

// The zone between the camera and the player that enemies test themselves against: far-left,
// near-left, near-right, far-right corners. Four zero points until the first update.
struct SEmSubCameraZone {
  FVECTOR corner[4];
};
extern SEmSubCameraZone gEmSubCameraZone;
// Back to four zero points (a new room).
void EmSubResetCameraZone();

// A shell's check of its owner at the top of its move: an owner that is free, asked to end or dead
// is forgotten. True while the shell has its owner and the owner lacks EM_STATUS_SHELLS_END (an
// owner that is no enemy has no status flags); otherwise the shell is asked to end: false.
bool EmSubCheckShellOwner(CShell* shell);
bool EmSubCheckShellOwner(CShell2* shell);
// When the hold is set: a work still linked is asked to end (a repeat request for one already
// ending is sent again, as the work's own end expects) and the hold is let go.
void EmSubKillWork(CEffectRef* effect);
template <class T>
void EmSubKillWork(TWorkRef<T>* work) {
  if (T* linked = work->GetLinked()) linked->RequestKill();
  work->Clear();
}
// *timer -= step; true when it reached 0 or below.
bool EmSubCountDown(float step, float* timer);
// The global frame step: the frame-rate compensation rate alone, whatever the enemies' own speed
// (hit stops count by it).
float EmSubGlobalStep();
float* EmSubAddFloat(float* p, float value);
// *p += value, at most maximum (a NaN sum stays).
void EmSubAddClampMax(float* p, float value, float maximum);
// *p += value, at least minimum (a NaN sum becomes the minimum).
void EmSubAddClampMin(float* p, float value, float minimum);
// position += velocity x factor; with `rotate` 1 the step is first turned about X by the actor's
// rotation x, then about Y by its yaw (any other value moves in world axes). position.w = 1.
void EmSubMoveVelocity(float factor, IActor* actor, const FVECTOR* velocity, uint8_t rotate);
// The actor's rotation y is put on its 16-bit yaw; the record takes the actor's position and
// rotation, the scale (s, s, s, 1) and the matrix rotated X, Y, Z, translated, then scaled.
void EmSubSetWorldMatrix(IActor* actor, SEmSubTransform* record, float scale);
void EmSubSetWorldMatrixScale(IActor* actor, SEmSubTransform* record, float sx, float sy, float sz);
// The model's root motion of this frame becomes the actor's move vector and, turned by its yaw,
// moves the actor's position (w = 1).
void EmSubApplyMotionMove(IActor* actor, IDraw* model);
// Turns *yaw toward the room's player by at most step; true when it arrives (false without a
// player, nothing turned).
bool EmSubTurnToPlayer(const FVECTOR* position, int16_t* yaw, int16_t step);
// The distance to the room's player (in the XZ plane); 0 without a player.
float EmSubGetPlayerDist(const FVECTOR* position);
float EmSubGetPlayerDistXZ(const FVECTOR* position);
// End of an attack's cut line: 500 from start in the plane facing the attacker, swung by the
// attack type's angle (types 0 to 7, 11 to 18), or 300 behind the start away from the attacker
// (types 8 to 10). A type above 18 is reported and ends the line at its start.
void EmSubGetCutLineEnd(uint8_t type, const FVECTOR* start, const FVECTOR* attacker, FVECTOR* out);
// True when the direction from b to a lies within width / 2 of the yaw.
bool EmSubIsInAngle(const FVECTOR* a, const FVECTOR* b, int16_t yaw, uint16_t width);
// The ground height under the actor (searched from 130 above it); 0 without scenery or ground.
float EmSubGetGroundHeight(IActor* actor);
// Puts the actor on the ground plus offset when it is at most 10 above that (or anywhere below).
bool EmSubSnapToGround(IActor* actor, float offset);
// A scenery hit on the segment gets the wall mark (effect 1/691 with the flag, else 3/425) 5
// off the wall; false without a hit.
bool EmSubSetWallHitEffect(const FVECTOR* start, const FVECTOR* end, int flag);
// The point inside the quadrilateral b, c, p, d in the XZ plane (edges count as inside).
bool EmSubIsInQuadXZ(const FVECTOR* a, const FVECTOR* b, const FVECTOR* c, const FVECTOR* p, const FVECTOR* d);
// The zone from the current camera and the player: 200 wide 70 behind the player, widening to
// 800 at 300 past the camera. Without a camera (reported) or a player the zone stays.
void EmSubSetCameraZone();
bool EmSubIsInCameraZone(const FVECTOR* point);

// What the enemies ask of the game in play: its main player, its enemy sets and its scenery
// collision; null without a game in play (or, for the scenery, without a stage).
CPlayer* EmMainPlayer();
CEnemySetCtrl* EmEnemySets();
CCollisionScr* EmScenery();

// The enemy sound `number` at the actor's position, from its enemy id's sound set.
void EmPlayOwnSe(const IActor* actor, uint32_t number);
// The enemy's power-up gauge goes to every live enemy, then the enemy asks for its own removal.
void EmKillWithGauge(CWork* enemy, CCom* ai);

// The push the frame's collision pass left in the manager (its first correction's translation),
// added to the actor's position; answers it.
FVECTOR EmSubApplyPush(IActor* actor, const CCollisionMgr& collision);
// Moves the translation of each of the bones by the push.
void EmSubShiftBones(CBone* const* bones, int count, const FVECTOR& push);
// The point lies outside the stage's collision grid widened by the margin on every side (false
// without a grid).
bool EmSubOutsideStage(const FVECTOR* point, float margin);
