/*
 * Offers stateless helpers for actors, cameras and sounds, plus the one piece of shared state,
 * gBossCameraRequest. The probes and broadcasts reach the stage, player and enemies through the
 * game context, and where the context or the object they need is absent they fall back to a
 * neutral result. The angle helpers share one yaw convention, so a yaw from UtilCalcRotYToTarget
 * can be stepped by UtilStepAngle and fed to UtilMoveByRotY. Results come back through the
 * caller's pointers, with a bool telling whether they were written or finished.
 */
#include "game/core/UtilityFunc.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "game/core/CAppli.h"
#include "game/world/CCollisionScr.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CStage.h"
#include "game/world/IActor.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

BossCameraRequest gBossCameraRequest;

namespace {

constexpr const char* kSource = "game/UtilityFunc";
constexpr uint8_t kGroupEnemyId = 44;
constexpr float kGroundProbeHeight = 130.0f;
constexpr float kGroundTolerance = 10.0f;

CCollisionScr* Scenery() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr && context->mpStage != nullptr ? context->mpStage->GetCollisionScr() : nullptr;
}

const FVECTOR* CameraEye() {
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  return camera != nullptr ? &camera->mEye : nullptr;
}

bool CameraFade(uint8_t* value, float* t, float d, float farDistance, float nearDistance, uint8_t farValue,
                uint8_t nearValue) {
  // The two early returns leave only near < d < far, so the division below cannot be by zero. With
  // near 100, far 200, near value 0 and far value 255, a distance of 150 gives t = 0.5 and the
  // value 127, the fraction being dropped.
  if (d >= farDistance) return false;
  if (d <= nearDistance) {
    *t = 0.0f;
    *value = nearValue;
    return true;
  }
  *t = (d - nearDistance) / (farDistance - nearDistance);
  *value = static_cast<uint8_t>(*t * static_cast<float>(farValue - nearValue) + static_cast<float>(nearValue));
  return true;
}

float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void DamageLockOnTargets(SAttackStatus* record, bool withType) {
  SAttackStatus local{};
  // One record serves the whole list, so a change one target makes to it is seen by the next.
  // Without a player the targets are still called, with a null attacker.
  if (record == nullptr) record = &local;
  const CGameMediator* context = GetGameContext();
  CPlayer* player = context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
  IActor* attacker = player != nullptr ? player->GetActor() : nullptr;
  const int count = CLockOnTarget::GetNum(PL_MAIN);
  for (int i = 0; i < count; ++i) {
    IActor* actor = CLockOnTarget::GetEntryActor(PL_MAIN, i);
    if (actor == nullptr) continue;
    if (withType) {
      actor->OnDamageMode2(record, attacker);
    } else {
      actor->OnDeath(record, attacker);
    }
  }
}

}  // namespace

// ---- Boss camera ----

void UtilReqBossCamera(int8_t mode, IActor* target, IActor* second) {
  BossCameraRequest& r = gBossCameraRequest;
  r.mode = static_cast<uint8_t>(mode);
  r.subStep = 0;
  r.changed = 0;
  r.object[0] = target;
  r.object[1] = second;
  // A pointer of an earlier mode-5 list does not outlive the request.
  r.object[2] = r.object[3] = nullptr;
  if (mode < 1 || mode > 14) {
    KernelAssert(false, "false", kSource, __LINE__);
    return;
  }
  // Mode 5 writes the group over the slots filled above, in iteration order. With a single enemy
  // of the group, slot 0 becomes that enemy and slot 1 still holds the second object.
  if (mode != 5) return;
  const CGameMediator* context = GetGameContext();
  CEnemySetCtrl* enemies = context != nullptr ? context->mpEnemySetCtrl : nullptr;
  if (enemies == nullptr) return;
  // Four slots: a fifth enemy of the group is not listed.
  int slot = 0;
  for (IActor* enemy = enemies->IterateStart(); enemy != nullptr && slot < 4; enemy = enemies->IterateNext()) {
    if (enemy->mId != kGroupEnemyId) continue;
    r.object[slot] = enemy;
    ++slot;
  }
}

// Compares addresses only and never reads through the pointer, so it can be called while the actor
// is being torn down. The other slots keep their places; nothing moves up to fill the gap.
void UtilForgetBossCameraObject(const IActor* actor) {
  for (IActor*& object : gBossCameraRequest.object) {
    if (object == actor) object = nullptr;
  }
}

void UtilReqBossCameraStep(uint8_t step) {
  gBossCameraRequest.changed = 1;
  gBossCameraRequest.subStep = step;
}

// ---- Camera-distance fades ----

bool UtilCalcCameraFadeXZ(uint8_t* value, float* t, const FVECTOR* position, float farDistance, float nearDistance,
                          uint8_t farValue, uint8_t nearValue) {
  const FVECTOR* eye = CameraEye();
  if (!KernelAssert(eye != nullptr, "false", kSource, __LINE__)) return false;
  return CameraFade(value, t, Vu0DistanceXZ(eye, position), farDistance, nearDistance, farValue, nearValue);
}

bool UtilCalcCameraFade(uint8_t* value, float* t, const FVECTOR* position, float farDistance, float nearDistance,
                        uint8_t farValue, uint8_t nearValue) {
  const FVECTOR* eye = CameraEye();
  if (!KernelAssert(eye != nullptr, "false", kSource, __LINE__)) return false;
  return CameraFade(value, t, Vu0Distance(eye, position), farDistance, nearDistance, farValue, nearValue);
}

// ---- Scenery probes ----

uint32_t UtilCollisionMaskByKind(const IActor* owner) {
  if (owner == nullptr) return 0;
  switch (owner->mKind) {
    case ACTOR_KIND_PLAYER: return 0x40;
    case ACTOR_KIND_PLAYER_SHELL: return 0x02;
    case ACTOR_KIND_ENEMY: return 0x10;
    case ACTOR_KIND_ENEMY_SHELL: return 0x20;
    default: return 0;
  }
}

float UtilGetHeightAboveGround(const FVECTOR* position, const IActor* owner) {
  CCollisionScr* scenery = Scenery();
  FVECTOR ground{};
  // A result of 0 means either no ground or a position exactly on it, and the caller cannot tell
  // the two apart.
  if (scenery == nullptr || !scenery->CheckGround(position, &ground, nullptr, UtilCollisionMaskByKind(owner))) {
    return 0.0f;
  }
  return position->y - ground.y;
}

bool UtilSetOnGround(float limit, FVECTOR* position, SCollisionPoly* hit, const IActor* owner) {
  const CGameMediator* context = GetGameContext();
  // Unlike the other probes here, this one also does nothing while the stage has its collision
  // switched off.
  if (context == nullptr || context->mpStage == nullptr || !context->mpStage->IsCollisionEnabled()) return false;
  CCollisionScr* scenery = context->mpStage->GetCollisionScr();
  if (scenery == nullptr) return false;
  const FVECTOR from{position->x, position->y + kGroundProbeHeight, position->z, 1.0f};
  FVECTOR ground{};
  if (!scenery->CheckGround(&from, &ground, hit, UtilCollisionMaskByKind(owner))) return false;
  // Accepts ground from y + limit - 10 upward: at y 100 with a limit of -20, ground at 70 is taken
  // and ground at 69 is refused. The probe has already been handed hit by now, so a caller should
  // read it only when the result is true.
  if (ground.y + kGroundTolerance < position->y + limit) return false;
  position->y = ground.y;
  return true;
}

// Works on depths along the plane's normal and expects displacement to be the move from previous
// to *position. Take a floor at 0, a move from y 3 to y -1 and a restitution of 0.5: d1 = 3, d2 =
// 1 and ratio = 3.5 / 4 = 0.875, so p lies at 3 - 3.5 = -0.5 and is mirrored to 0.5. The
// displacement of -4 is halved to -2 and reflected to 2.
bool UtilBounce(FVECTOR* position, const FVECTOR* previous, FVECTOR* displacement, float restitution,
                SCollisionPoly* poly, IActor* owner) {
  SCollisionPoly local{};
  if (poly == nullptr) poly = &local;
  CCollisionScr* scenery = Scenery();
  FVECTOR hit{};
  if (scenery == nullptr || !scenery->CheckLine(previous, position, &hit, poly, UtilCollisionMaskByKind(owner))) {
    return false;
  }
  const FVECTOR n{poly->normal[0], poly->normal[1], poly->normal[2], 0.0f};
  const FVECTOR before{previous->x - hit.x, previous->y - hit.y, previous->z - hit.z, 0.0f};
  const FVECTOR behind{hit.x - position->x, hit.y - position->y, hit.z - position->z, 0.0f};
  const float d1 = Dot(n, before);
  const float d2 = Dot(n, behind);
  // A move along the plane (no depth on either side) comes back to where it started.
  const float sum = d1 + d2;
  // The part of the move in front of the plane counts in full and the part behind it is scaled by
  // the restitution. A restitution of 1 makes the ratio 1, so the whole move is mirrored.
  const float ratio = sum != 0.0f ? (d1 + restitution * d2) / sum : 0.0f;
  FVECTOR p{previous->x + ratio * displacement->x, previous->y + ratio * displacement->y,
            previous->z + ratio * displacement->z, 1.0f};
  const FVECTOR toHit{hit.x - p.x, hit.y - p.y, hit.z - p.z, 0.0f};
  // Both this mirroring and the reflection below hold only for a normal of length 1.
  const float mirror = 2.0f * Dot(n, toHit);
  *position = FVECTOR{p.x + mirror * n.x, p.y + mirror * n.y, p.z + mirror * n.z, 1.0f};
  const FVECTOR v{restitution * displacement->x, restitution * displacement->y, restitution * displacement->z, 0.0f};
  const float reflect = 2.0f * Dot(v, n);
  displacement->x = v.x - reflect * n.x;
  displacement->y = v.y - reflect * n.y;
  displacement->z = v.z - reflect * n.z;
  return true;
}

// ---- Angles and movement ----

int16_t UtilCalcRotYToTarget(const FVECTOR* to, const FVECTOR* from) {
  // The x difference goes first, matching the sine on x and cosine on z in UtilMoveByRotY, so yaw
  // 0 looks along +z.
  return static_cast<int16_t>(Vu0Atan2Angle16(to->x - from->x, to->z - from->z));
}

bool UtilStepAngle(int16_t* angle, int16_t* rest, int16_t step) {
  // A rest of 250 with a step of 100 moves 100, 100 and 50, and the third call returns true. The
  // comparison is strict: a rest equal to the step takes a full move and returns false, and the
  // next call returns true without moving. The step must be above 0, or the rest is never used up.
  if (std::abs(*rest) < step) {
    *angle = static_cast<int16_t>(*angle + *rest);
    *rest = 0;
    return true;
  }
  const int16_t move = *rest < 0 ? static_cast<int16_t>(-step) : step;
  *angle = static_cast<int16_t>(*angle + move);
  *rest = static_cast<int16_t>(*rest - move);
  return false;
}

bool UtilCheckViewCone(const FVECTOR* target, const FVECTOR* origin, int16_t facing, uint16_t fov, float range) {
  // The cast back to 16 bits wraps the difference to the shorter way round: -32000 seen from a
  // facing of 32000 is -64000, which becomes 1536.
  const int16_t diff = static_cast<int16_t>(UtilCalcRotYToTarget(target, origin) - facing);
  if (std::abs(static_cast<int>(diff)) > fov / 2) return false;
  return Vu0DistanceXZ(target, origin) <= range;
}

FVECTOR* UtilMoveByRotY(FVECTOR* position, int16_t yaw, float speedXZ, float speedY, float t) {
  position->x += Vu0SinAngle16(yaw) * speedXZ * t;
  position->z += Vu0CosAngle16(yaw) * speedXZ * t;
  position->y += speedY * t;
  return position;
}

float UtilDistToPlayer(const FVECTOR* point) {
  FVECTOR player{};
  // FLT_MAX makes a "closer than" test fail when there is no player.
  if (!GameGetPlayerPosition(&player)) return FLT_MAX;
  return Vu0Distance(&player, point);
}

FVECTOR* UtilScaleVector(FVECTOR* out, const FVECTOR* in, float factor) {
  out->x = in->x * factor;
  out->y = in->y * factor;
  out->z = in->z * factor;
  return out;
}

// ---- Sound ----

int UtilEnemySoundSet(int enemyId) {
  // Ids 0 to 23 share set 0. Later ranges shift down by a fixed amount, such as 24 to 6 and 49 to
  // 28, while 53 and 54 share 32. Ids in the gaps, 27 or 33 for example, fall through to the
  // report at the end.
  if (enemyId >= 0 && enemyId <= 23) return 0;
  if (enemyId >= 24 && enemyId <= 26) return enemyId - 18;
  if ((enemyId >= 28 && enemyId <= 32) || (enemyId >= 34 && enemyId <= 41)) return enemyId - 18;
  if (enemyId == 42 || (enemyId >= 59 && enemyId <= 61)) return enemyId;
  if (enemyId == 43 || enemyId == 44) return enemyId - 18;
  if (enemyId >= 49 && enemyId <= 52) return enemyId - 21;
  if (enemyId == 53 || enemyId == 54) return 32;
  if (enemyId == 55) return 34;
  if (enemyId == 58) return 35;
  if (enemyId == 62) return 37;
  KernelAssert(false, "false", kSource, __LINE__);
  return enemyId;
}

void UtilPlayEnemySe(uint32_t numbers, const FVECTOR* position, int8_t enemyId, int32_t extra, uint8_t alsoSecond) {
  // Two sound numbers travel in one word: 0x00050012 plays 0x12 from the enemy's set and, with
  // alsoSecond, 5 as the second sound.
  gMseGrm.PlayEnemySe3d(static_cast<int>(numbers & 0xFFFF), *position, UtilEnemySoundSet(enemyId), extra);
  if (alsoSecond != 0 && (numbers >> 16) != 0) {
    gMseGrm.PlaySe3d(0, static_cast<int>(numbers >> 16), *position, 0, 0, 0);
  }
}

// ---- Numbers ----

int32_t UtilRandomPick(int32_t count, const float* weights) {
  // With weights 50, 30 and 20 a draw of 65 misses 0 to 50 and falls in 50 to 80, giving index 1.
  // The last index takes whatever the others leave, so it also absorbs weights that do not add up
  // to 100. The count must be at least 1; 0 would return -1.
  const float r = gMtRandom.GetFloat() * 100.0f;
  float sum = 0.0f;
  for (int32_t i = 0; i < count - 1; ++i) {
    if (sum <= r && r < sum + weights[i]) return i;
    sum += weights[i];
  }
  return count - 1;
}

// A value already beyond the limit is brought back to it: 120 with a max of 100 returns 100 for
// any step that is not negative.
float UtilAddLimit(float value, float max, float step) { return value + step < max ? value + step : max; }
float UtilSubLimit(float value, float min, float step) { return value - step > min ? value - step : min; }
// The sum is formed before it is compared, so value + step must itself fit in 32 bits; the same
// goes for the difference below.
int32_t UtilAddLimitInt(int32_t value, int32_t max, int32_t step) { return value + step < max ? value + step : max; }
int32_t UtilSubLimitInt(int32_t value, int32_t min, int32_t step) { return value - step > min ? value - step : min; }

// The count is in pairs, not floats: x sits at 2i and y at 2i + 1. For the points (0, 10) and (4,
// 20), x = 1 gives a = 0.25 and the result 12.5. Outside the table the end values hold.
float UtilLerpTable(const float* points, int count, float x) {
  if (count <= 0) return 0.0f;
  if (x <= points[0]) return points[1];
  if (x >= points[2 * (count - 1)]) return points[2 * (count - 1) + 1];
  for (int i = 0; i + 1 < count; ++i) {
    const float x0 = points[2 * i];
    const float x1 = points[2 * i + 2];
    if (x0 <= x && x <= x1) {
      // Two points at the same x: the first one's y.
      if (x1 == x0) return points[2 * i + 1];
      const float a = (x - x0) / (x1 - x0);
      return (1.0f - a) * points[2 * i + 1] + a * points[2 * i + 3];
    }
  }
  // Reached only when no segment contains x, as with unsorted points or an x that is not a number.
  return points[2 * (count - 1) + 1];
}

// ---- Lock-on broadcasts ----

void UtilDamageLockOnTargets(SAttackStatus* record) { DamageLockOnTargets(record, false); }

void UtilDamageLockOnTargetsType(SAttackStatus* record, uint8_t type) {
  SAttackStatus local{};
  if (record == nullptr) record = &local;
  // 255 keeps the reaction already in the record. Any other type is written into the caller's own
  // record and stays there after the call.
  if (type != 255) record->enemyReaction = type;
  DamageLockOnTargets(record, true);
}
