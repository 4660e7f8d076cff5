// The player's probes of the room's scenery that the enter step and the movement use: the floor
// below the player and a ray along a yaw.
#include "game/CCollisionScr.h"
#include "game/CGameMediator.h"
#include "game/CPlayer.h"
#include "game/CStage.h"

namespace {

// What the player's probes ignore: the polygons that only stop other actors.
constexpr uint32_t PLAYER_PROBE_MASK = 0x40;

CCollisionScr* Scenery() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
}

}  // namespace

bool CPlayer::ProbeGround(const FVECTOR* point, FVECTOR* ground, SCollisionPoly* poly) {
  CCollisionScr* scenery = Scenery();
  return scenery != nullptr && scenery->CheckGround(point, ground, poly, PLAYER_PROBE_MASK);
}

bool CPlayer::CheckFloorHeight() {
  const FVECTOR from{mPos.x, mPos.y + 130.0f, mPos.z, 1.0f};
  FVECTOR ground;
  SCollisionPoly poly{};
  if (!ProbeGround(&from, &ground, &poly)) {
    mFloorHeight = mPos.y - 1000.0f;
    mFloorFound = 0;
    return false;
  }
  mFloorHeight = ground.y;
  mFloorPoint = ground;
  mFloorPoly = poly;
  mGroundAttr = static_cast<uint8_t>(poly.attribute);
  mFloorFound = 1;
  return true;
}

bool CPlayer::CastWallRay(const FVECTOR* from, float length, int16_t yaw, float* cosine, SCollisionPoly* hit,
                          uint32_t mask) {
  CCollisionScr* scenery = Scenery();
  if (scenery == nullptr) return false;
  const FVECTOR dir{Vu0SinAngle16(yaw), 0.0f, Vu0CosAngle16(yaw), 0.0f};
  const FVECTOR end{from->x + dir.x * length, from->y, from->z + dir.z * length, 1.0f};
  FVECTOR point;
  SCollisionPoly poly{};
  if (!scenery->CheckLine(from, &end, &point, &poly, mask)) return false;
  const FVECTOR normal{poly.normal[0], poly.normal[1], poly.normal[2], 0.0f};
  if (cosine != nullptr) *cosine = Vu0DotProduct(&dir, &normal);
  if (hit != nullptr) *hit = poly;
  return true;
}
