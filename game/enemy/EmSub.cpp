
/*
 * Helpers for the enemies' aiming, movement, ground and wall tests, shells and camera zone. Yaws
 * are held in 16-bit units, 65536 to a turn, so that differences wrap by a cast; they become
 * radians just before matrix work. The player, the stage and its scenery are reached through the
 * game mediator at each call, and the helpers answer null, false or 0 when they are absent. The
 * one state kept here is the camera zone: EmSubSetCameraZone writes it and EmSubIsInCameraZone
 * tests against whatever was written last.
 */
#include <cmath>
#include <cstdlib>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/CShell2.h"
#include "game/enemy/EnemyBody.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CStage.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CView.h"
#include "high/work/CWork.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

// The pitch is measured against the full distance, not the flat one, so it stays within 45 degrees
// either way: a target 300 below and 400 away on the flat gives atan2(300, 500), about 31 degrees.
void EmSubGetDirAngle(const FVECTOR* from, const FVECTOR* to, FVECTOR* out) {
  const FVECTOR d{to->x - from->x, to->y - from->y, to->z - from->z, 0.0f};
  const int pitch = Vu0Atan2Angle16(-d.y, Vu0Distance(from, to));
  const int yaw = Vu0Atan2Angle16(d.x, d.z);
  *out = FVECTOR{static_cast<float>(pitch) * VU0_TWO_PI / 65536.0f, static_cast<float>(yaw) * VU0_TWO_PI / 65536.0f,
                 0.0f, 1.0f};
}

FVECTOR* EmSubRotateVecY(FVECTOR* out, float angle, const FVECTOR* in) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixY(&m, &m, angle);
  Vu0ApplyMatrix(out, &m, in);
  return out;
}

void EmSubRotateVecXY(FVECTOR* out, float a, float b, const FVECTOR* in) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixX(&m, &m, a);
  Vu0RotMatrixY(&m, &m, b);
  Vu0ApplyMatrix(out, &m, in);
}

// The weights belong to v itself: 1 keeps it and 0 takes the other vector. With t 0.9, an x of 100
// blended with 200 becomes 110. Height has its own weight so that it can follow at another pace.
void EmSubBlendVec(FVECTOR* v, const FVECTOR* other, float t, float ty) {
  v->x = v->x * t + other->x * (1.0f - t);
  v->z = v->z * t + other->z * (1.0f - t);
  v->w = v->w * t + other->w * (1.0f - t);
  v->y = v->y * ty + other->y * (1.0f - ty);
}

namespace {

constexpr const char* kSource = "game/CEm014sub";

// Gives a pointer into the live player, not a copy, so it is read at once and not kept.
const FVECTOR* PlayerPos() {
  const CGameMediator* context = GetGameMediator();
  const CPlayer* player = context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
  return player != nullptr ? &player->mPos : nullptr;
}

float Angle16ToRadians(int angle) { return static_cast<float>(angle) * VU0_TWO_PI / 65536.0f; }

template <class Shell>
bool CheckShellOwner(Shell* shell) {
  // An owner that ended (or whose memory went since) is let go without being read.
  shell->mOwnerActor.DropGone();
  if (const CActor* owner = shell->mOwnerActor.Get()) {
    const auto* enemy = dynamic_cast<const CNonPlayer*>(owner);
    if (enemy == nullptr || (enemy->mStatusFlags & EM_STATUS_SHELLS_END) == 0) return true;
  }
  // Reached both without an owner and with an enemy owner that carries the flag; each further call
  // repeats the request.
  shell->RequestKill();
  return false;
}

}  // namespace

CPlayer* EmMainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

CEnemySetCtrl* EmEnemySets() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
}

CCollisionScr* EmScenery() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
}

SEmSubCameraZone gEmSubCameraZone{};

void EmSubResetCameraZone() { gEmSubCameraZone = SEmSubCameraZone{}; }

bool EmSubCheckShellOwner(CShell* shell) { return CheckShellOwner(shell); }
bool EmSubCheckShellOwner(CShell2* shell) { return CheckShellOwner(shell); }

void EmSubKillWork(CEffectRef* effect) {
  if (CEffectBase* linked = effect->GetLinked()) linked->RequestKill();
  effect->Clear();
}

bool EmSubCountDown(float step, float* timer) {
  *timer -= step;
  // The timer is not reloaded or held at 0, so it answers true on each later call until the caller
  // sets it again.
  return *timer <= 0.0f;
}

float EmSubGlobalStep() { return gWorkRate.mRate[0]; }

float* EmSubAddFloat(float* p, float value) {
  *p += value;
  return p;
}

void EmSubAddClampMax(float* p, float value, float maximum) {
  *p += value;
  if (*p > maximum) *p = maximum;
}

void EmSubAddClampMin(float* p, float value, float minimum) {
  *p += value;
  // The negated comparison is what catches a NaN; a plain less-than would let it through.
  if (!(*p >= minimum)) *p = minimum;
}

bool EmSubTurnToPlayer(const FVECTOR* position, int16_t* yaw, int16_t step) {
  const FVECTOR* player = PlayerPos();
  if (player == nullptr) return false;
  // The cast to 16 bits picks the shorter way round: from yaw 32000 to target -32000 the
  // difference of -64000 wraps to 1536, a small turn across the half-turn mark.
  int16_t rest = static_cast<int16_t>(UtilCalcRotYToTarget(player, position) - *yaw);
  return UtilStepAngle(yaw, &rest, step);
}

// The 0 given without a player reads as touching distance, so a caller with a near-range test must
// allow for it.
float EmSubGetPlayerDist(const FVECTOR* position) {
  const FVECTOR* player = PlayerPos();
  return player != nullptr ? Vu0Distance(position, player) : 0.0f;
}

float EmSubGetPlayerDistXZ(const FVECTOR* position) {
  const FVECTOR* player = PlayerPos();
  if (player == nullptr) return 0.0f;
  const FVECTOR a{position->x, 0.0f, position->z, position->w};
  const FVECTOR b{player->x, 0.0f, player->z, player->w};
  return Vu0Distance(&a, &b);
}

void EmSubGetCutLineEnd(uint8_t type, const FVECTOR* start, const FVECTOR* attacker, FVECTOR* out) {
  // Roll about Z of types 0..7 (and 11..18); 5 and 16 swing 40 degrees, not 45.
  static constexpr float kRoll[8] = {VU0_PI, VU0_PI * 0.75f, VU0_PI * 0.5f, VU0_PI * 0.25f, 0.0f, -0.6981317f,
                                     -VU0_PI * 0.5f, -VU0_PI * 0.75f};
  *out = *start;
  if (!KernelAssert(type <= 18, "false", kSource, __LINE__)) return;
  const bool thrust = type >= 8 && type <= 10;
  // Types 11 to 18 reuse the eight rolls, so 13 takes entry 2. Roll 0 (type 4) points the line
  // straight up and a half turn (type 0) straight down.
  const float roll = thrust ? 0.0f : kRoll[type >= 11 ? type - 11 : type];
  const FVECTOR reach = thrust ? FVECTOR{0.0f, 0.0f, -300.0f, 1.0f} : FVECTOR{0.0f, 500.0f, 0.0f, 1.0f};
  const int yaw = UtilCalcRotYToTarget(attacker, start);
  FMATRIX m;
  Vu0UnitMatrix(&m);
  // The roll comes before the yaw: it swings the line within the upright plane, which the yaw then
  // turns to face the attacker. In the other order the line would leave that plane.
  Vu0RotMatrixZ(&m, &m, roll);
  Vu0RotMatrixY(&m, &m, Angle16ToRadians(yaw));
  FVECTOR v;
  Vu0ApplyMatrix(&v, &m, &reach);
  out->x = start->x + v.x;
  out->y = start->y + v.y;
  out->z = start->z + v.z;
}

bool EmSubIsInAngle(const FVECTOR* a, const FVECTOR* b, int16_t yaw, uint16_t width) {
  const int16_t c = UtilCalcRotYToTarget(a, b);
  // The difference is wrapped to 16 bits first and widened before the absolute value, so -32768
  // gives 32768 without overflow. The width is the whole opening: 16384 accepts 8192, or 45
  // degrees, to each side.
  const int d = std::abs(static_cast<int>(static_cast<int16_t>(c - yaw)));
  return d <= width / 2;
}

float EmSubGetGroundHeight(IActor* actor) {
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr || scenery->GetRoomGrid() == nullptr) return 0.0f;
  const FVECTOR from{actor->mPos.x, actor->mPos.y + 130.0f, actor->mPos.z, 1.0f};
  FVECTOR ground{};
  SCollisionPoly poly{};
  // A miss gives the same 0 as ground at height 0, so the caller cannot tell them apart.
  return scenery->CheckGround(&from, &ground, &poly, 0) ? ground.y : 0.0f;
}

bool EmSubSnapToGround(IActor* actor, float offset) {
  const float h = EmSubGetGroundHeight(actor) + offset;
  // Only height is tested, not direction: with h at 50 a body at 60 snaps and one at 61 does not.
  // A body that has just left the ground is still within the 10 and is put back on it.
  if (!(actor->mPos.y <= h + 10.0f)) return false;
  actor->mPos.y = h;
  return true;
}

bool EmSubSetWallHitEffect(const FVECTOR* start, const FVECTOR* end, int flag) {
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr) return false;
  FVECTOR hit{};
  SCollisionPoly poly{};
  if (!scenery->CheckLine(start, end, &hit, &poly, 4)) return false;
  FVECTOR n{poly.normal[0], poly.normal[1], poly.normal[2], 0.0f};
  // The second direction is constant, so the mark's orientation depends on the wall alone and not
  // on the segment that hit it.
  FVECTOR hint{100.0f, 100.0f, 100.0f, 0.0f};
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0AxisMatrixYZ(&m, &n, &hint);
  m.m[3][0] = hit.x + n.x * 5.0f;
  m.m[3][1] = hit.y + n.y * 5.0f;
  m.m[3][2] = hit.z + n.z * 5.0f;
  m.m[3][3] = 1.0f;
  if (flag != 0) {
    CEffectBase::CreateStd(1, 691, &m);
  } else {
    CEffectBase::CreateStd(3, 425, &m);
  }
  // The answer reports the hit; whether the effect was created is not looked at.
  return true;
}

// Each cross product tells on which side of an edge the point a lies. Two edges start at b and two
// at the opposite corner p, which is why the wanted signs alternate. The corners must come in the
// order b, c, p, d with the winding of the camera zone; the reverse winding flips the signs and
// rejects inner points.
bool EmSubIsInQuadXZ(const FVECTOR* a, const FVECTOR* b, const FVECTOR* c, const FVECTOR* p, const FVECTOR* d) {
  const auto cross = [a](const FVECTOR* o, const FVECTOR* e) {
    return (a->x - o->x) * (e->z - o->z) - (a->z - o->z) * (e->x - o->x);
  };
  return cross(b, c) >= 0.0f && cross(b, d) <= 0.0f && cross(p, c) <= 0.0f && cross(p, d) >= 0.0f;
}

void EmSubSetCameraZone() {
  CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  if (!KernelAssert(camera != nullptr, "false", kSource, __LINE__)) return;
  const FVECTOR* player = PlayerPos();
  if (player == nullptr) return;
  const FVECTOR& c = camera->mEye;
  const float g = Vu0DistanceXZ(&c, player) + 300.0f;
  // The yaw looks from the camera to the player, so local -Z runs back toward the camera. With the
  // camera 500 away on the flat, g is 800 and the far corners lie 300 behind it.
  const float yaw = Angle16ToRadians(UtilCalcRotYToTarget(player, &c));
  const FVECTOR local[4] = {{-400.0f, 0.0f, -g, 1.0f}, {-100.0f, 0.0f, -70.0f, 1.0f}, {100.0f, 0.0f, -70.0f, 1.0f},
                            {400.0f, 0.0f, -g, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    FVECTOR turned;
    EmSubRotateVecY(&turned, yaw, &local[i]);
    gEmSubCameraZone.corner[i] = FVECTOR{turned.x + player->x, turned.y + player->y, turned.z + player->z, 1.0f};
  }
}

// While the corners are still four zero points, all the cross products are 0, and since edges
// count as inside, any finite point passes.
bool EmSubIsInCameraZone(const FVECTOR* point) {
  const FVECTOR* z = gEmSubCameraZone.corner;
  return EmSubIsInQuadXZ(point, &z[0], &z[1], &z[2], &z[3]);
}

namespace {

float YawRadians(const IActor* actor) { return Angle16ToRadians(GetEnemyYaw(actor)); }

void MoveBy(IActor* actor, const FVECTOR& v) {
  actor->mPos.x += v.x;
  actor->mPos.y += v.y;
  actor->mPos.z += v.z;
  // Setting w to 1 keeps the position a point, whatever w the step carried.
  actor->mPos.w = 1.0f;
}

}  // namespace

void EmSubMoveVelocity(float factor, IActor* actor, const FVECTOR* velocity, uint8_t rotate) {
  if (actor == nullptr || velocity == nullptr) return;
  FVECTOR v{velocity->x * factor, velocity->y * factor, velocity->z * factor, 1.0f};
  if (rotate == 1) {
    // The step is copied because v is both the source and the result of the turn.
    const FVECTOR step = v;
    EmSubRotateVecXY(&v, EnemyRotation(actor).x, YawRadians(actor), &step);
  }
  MoveBy(actor, v);
}

void EmSubSetWorldMatrixScale(IActor* actor, SEmSubTransform* record, float sx, float sy, float sz) {
  if (actor == nullptr || record == nullptr) return;
  FVECTOR& rotation = EnemyRotation(actor);
  // The 16-bit yaw is the master: a rotation y written elsewhere is replaced here, while x and z
  // are used as they stand.
  rotation.y = YawRadians(actor);
  record->rot = rotation;
  record->pos = actor->mPos;
  record->scale = FVECTOR{sx, sy, sz, 1.0f};
  Vu0UnitMatrix(&record->matrix);
  Vu0RotMatrixXYZ(&record->matrix, &record->matrix, &record->rot);
  Vu0TransMatrix(&record->matrix, &record->matrix, &record->pos);
  Vu0ScaleMatrix(&record->matrix, &record->matrix, &record->scale);
}

void EmSubSetWorldMatrix(IActor* actor, SEmSubTransform* record, float scale) {
  EmSubSetWorldMatrixScale(actor, record, scale, scale, scale);
}

void EmSubApplyMotionMove(IActor* actor, IDraw* model) {
  if (actor == nullptr || model == nullptr) return;
  const FVECTOR v = model->GetRootDelta();
  // The move vector keeps the motion in the model's own axes; only the copy added to the position
  // is turned by the yaw.
  EnemyMove(actor) = v;
  FVECTOR turned;
  EmSubRotateVecY(&turned, YawRadians(actor), &v);
  MoveBy(actor, turned);
}

void EmPlayOwnSe(const IActor* actor, uint32_t number) {
  UtilPlayEnemySe(number, &actor->mPos, static_cast<int8_t>(actor->mId), 0, 1);
}

void EmKillWithGauge(CWork* enemy, CCom* ai) {
  // Without an ai the gift is skipped, but the enemy is still asked to end.
  if (ai != nullptr) ai->GivePowerUpGauge();
  enemy->RequestKill();
}

FVECTOR EmSubApplyPush(IActor* actor, const CCollisionMgr& collision) {
  const FMATRIX& push = collision.mCorrection[0];
  const FVECTOR d{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
  actor->mPos.x += d.x;
  actor->mPos.y += d.y;
  actor->mPos.z += d.z;
  actor->mPos.w = 1.0f;
  // The push is returned so that bone matrices already built for the old position can be moved by
  // the same amount with EmSubShiftBones.
  return d;
}

void EmSubShiftBones(CBone* const* bones, int count, const FVECTOR& push) {
  for (int i = 0; i < count; ++i) {
    // Slots without a bone or a matrix are passed over, so count may be the number of bones held
    // rather than the skeleton's own. Parents and children take the same push, as these are world
    // matrices and nothing is inherited.
    if (bones[i] == nullptr || bones[i]->mpWorld == nullptr) continue;
    bones[i]->mpWorld->m[3][0] += push.x;
    bones[i]->mpWorld->m[3][1] += push.y;
    bones[i]->mpWorld->m[3][2] += push.z;
    bones[i]->mpWorld->m[3][3] = 1.0f;
  }
}

bool EmSubOutsideStage(const FVECTOR* point, float margin) {
  CCollisionScr* scenery = EmScenery();
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  return grid != nullptr && !grid->IsInside(point, margin);
}
