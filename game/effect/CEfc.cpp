/*
 * Turns a numbered effect request into engine effects, and drives the footstep and surface-hit
 * effects of actors. A request is first looked up in a table of gun-side rows; a match spawns the
 * placed effect with its cartridge, ground dust and muzzle light, and other accepted numbers go to
 * EfcPubCreate. Footstep splashes are latched: a running flag, in gEfcSplashRunning or the boss
 * state, is set only once creation succeeds, and is cleared when gEfcPubStop is raised for that
 * number. The CEfc methods serve derived works, which place their own matrix and drop or end the
 * effects they hold.
 */
#include "game/effect/CEfc.h"

#include <cmath>
#include <initializer_list>

#include "game/world/CActor.h"
#include "game/world/CCharTblMgr.h"
#include "game/effect/CEfcCartridge.h"
#include "game/effect/CEfcPub.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/core/GameServices.h"
#include "game/world/IBossState.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CLightMgr.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEfc";

// ---- the gun-side effects ----

struct SideRow {
  int number;
  float yaw;      // radians about Y
  float offset[3];
  int16_t effect;
  int8_t cartridge;  // kind, -1 none
};
// This is pi / 2, a quarter turn, so rows face along the negative or positive X side.
constexpr float kHalfTurn = 1.5707963f;
// Rows are searched by number, not indexed, because the numbers jump from 9 to 39 and from 40 to
// 64.
constexpr SideRow kSideRows[] = {
    {0, -kHalfTurn, {-31.3f, 0.0f, 10.0f}, 34, 0},   {1, -kHalfTurn, {-31.3f, 0.0f, 10.0f}, 297, 0},
    {2, -kHalfTurn, {-31.3f, 0.0f, 10.0f}, 325, 0},  {3, kHalfTurn, {31.3f, 0.0f, 10.0f}, 34, 1},
    {4, kHalfTurn, {31.3f, 0.0f, 10.0f}, 297, 1},    {5, kHalfTurn, {31.3f, 0.0f, 10.0f}, 325, 1},
    {6, -kHalfTurn, {-47.2f, 0.0f, 8.2f}, 35, -1},   {7, -kHalfTurn, {-47.2f, 0.0f, 8.2f}, 311, -1},
    {8, -kHalfTurn, {-47.2f, 0.0f, 8.2f}, 331, -1},  {9, -kHalfTurn, {-47.2f, 0.0f, 8.2f}, 344, -1},
    {39, kHalfTurn, {31.3f, 0.0f, 10.0f}, 552, -1},  {40, -kHalfTurn, {-31.3f, 0.0f, 10.0f}, 539, -1},
    {64, -kHalfTurn, {-31.3f, 0.0f, 10.0f}, 464, 3}, {65, kHalfTurn, {31.3f, 0.0f, 10.0f}, 464, 4},
};

const SideRow* FindSideRow(int number) {
  for (const SideRow& row : kSideRows) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

// EfcCreateEx asks this only after the side rows have failed to match, so a number in kSideRows is
// accepted whatever this says.
bool Refused(int number) {
  return number == 71 || (number >= 128 && number <= 132) || number == 143 || (number >= 146 && number <= 150) ||
         number > EFC_NUMBER_MAX || number < 0;
}

// Ground dust under the gun, when the player is near the ground.
void GroundDust(int number, CPlayer* player) {
  IActor* actor = player->GetActor();
  const FMATRIX* bone = player->GetBoneMatrix(1);
  if (actor == nullptr || bone == nullptr) return;
  const float ground = player->mFloorHeight;
  // Only the height above the floor is limited: exactly 50 gives no dust, while a position below
  // the floor still passes.
  if (!(actor->mPos.y - ground < 50.0f)) return;
  const int attribute = player->mGroundAttr;
  // Attributes 12 to 15 and negative ones match no branch, so effect stays -1 and no dust is made.
  int effect = -1;
  if (attribute == 11) {
    effect = number == 39 ? 213 : 349;
  } else if ((attribute >= 0 && attribute <= 10) || (attribute >= 16 && attribute <= 31)) {
    effect = number == 39 ? 123 : 348;
  } else if (attribute > 31) {
    KernelAssert(false, "false", kSource, __LINE__);
  }
  if (effect < 0) return;
  // Works on a copy: the bone's orientation and its x and z are kept, and only the height is
  // replaced by the floor's.
  FMATRIX m = *bone;
  m.m[3][1] = ground;
  CEffectBase::Create(EFFECT_KIND_VALUE, effect, &m, EFC_RATE_PLAYER);
}

void MuzzleLight(int number, const FMATRIX& world, CLightSource* light) {
  // Side numbers above 9, such as 39 or 64, are reported here when a light is passed, and the
  // light is left untouched.
  if (!KernelAssert(number >= 0 && number <= 9, "false", kSource, __LINE__)) return;
  SLightParam param{};
  param.type = 1;
  param.negative = 0;
  param.duration = 10.0f;
  param.mode = 1;
  // Numbers 3 to 5 have their row offset on positive X, so the light goes to the same side; the
  // others in range use negative X.
  const float x = number >= 3 && number <= 5 ? 20.0f : -20.0f;
  const float position[3] = {x, -10.0f, -40.0f};
  for (int i = 0; i < 3; ++i) {
    // Start and end positions are equal, so the light stays put while its colour runs from 765
    // down to 0.
    param.startPosition[i] = position[i];
    param.endPosition[i] = position[i];
    param.startColor[i] = 765;
    param.endColor[i] = 0;
  }
  param.startAttenuation = param.endAttenuation = Vu0InvSquare(500.0f);
  param.startSelection = param.endSelection = Vu0InvSquare(20000.0f);
  light->Reset();
  light->SetParam(&param, &world, false);
  light->ApplyParam();
}

// ---- footsteps ----

// The player of the room whose actor this is.
CPlayer* PlayerOf(IActor* actor) {
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr) return nullptr;
  for (CPlayer* player : mediator->mpPlayer) {
    if (player != nullptr && player->GetActor() == actor) return player;
  }
  return nullptr;
}

bool InRooms(int room, std::initializer_list<int> rooms) {
  for (int r : rooms) {
    if (r == room) return true;
  }
  return false;
}

}  // namespace

// ---- CEfc ----

CEfc::CEfc() { Vu0UnitMatrix(&mMatrix); }

CEfc::~CEfc() = default;

// Each call multiplies the parent in again, so a second call on the same matrix would apply the
// parent twice.
void CEfc::TakeParent() {
  if (HasStartParent()) Vu0MulMatrix(&mMatrix, mpParentMatrix, &mMatrix);
}

// Clearing a reference only lets go of the effect; it does not ask it to end, which is the job of
// EndEffects.
void CEfc::ForgetEffects(bool ended) {
  for (CEffectRef& ref : mEffect) {
    if (ref.IsEmpty()) continue;
    const CEffectBase* effect = ref.Get();
    if (effect == nullptr || (ended && effect->IsEnd())) ref.Clear();
  }
}

// The caller's pointer is nulled before anything else, so a repeated call does nothing. IsGone
// reads the object, so the pointer must still refer to valid memory; the CEffectRef overload gets
// its pointer through Get instead.
void CEfc::EndEffect(CEffectBase** effect, bool endFlag) {
  CEffectBase* e = *effect;
  *effect = nullptr;
  if (e == nullptr || e->IsGone()) return;
  // The flag is set before the kill request so that it is already in place when the request is
  // handled.
  e->mEndFlag = endFlag ? 1 : 0;
  e->RequestKill();
}

void CEfc::EndEffect(CEffectRef* effect, bool endFlag) {
  CEffectBase* e = effect->Get();
  effect->Clear();
  if (e == nullptr) return;
  e->mEndFlag = endFlag ? 1 : 0;
  e->RequestKill();
}

void CEfc::EndEffects(bool endFlag) {
  for (CEffectRef& effect : mEffect) EndEffect(&effect, endFlag);
}

// ---- entry points ----

CWork* EfcCreate(int number, const FMATRIX* parent, CPlayer* player) {
  return EfcCreateEx(number, parent, nullptr, player);
}

// The light reaches only the side effects; EfcPubCreate takes no light, so for other numbers it is
// ignored.
CEfc* EfcCreateEx(int number, const FMATRIX* parent, CLightSource* light, CPlayer* player) {
  if (FindSideRow(number) != nullptr) return EfcCreateSideEffect(number, parent, light, player);
  if (Refused(number)) {
    KernelAssert(false, "false", kSource, __LINE__);
    return nullptr;
  }
  return EfcPubCreate(number, parent, player);
}

// A null result does not mean failure: number 6, for instance, has cartridge -1 and returns null
// even though its engine effect was created.
CEfc* EfcCreateSideEffect(int number, const FMATRIX* parent, CLightSource* light, CPlayer* player) {
  const SideRow* row = FindSideRow(number);
  if (!KernelAssert(row != nullptr && parent != nullptr, "false", kSource, __LINE__)) return nullptr;
  FMATRIX local;
  Vu0UnitMatrix(&local);
  Vu0RotMatrixY(&local, &local, row->yaw);
  const FVECTOR offset{row->offset[0], row->offset[1], row->offset[2], 0.0f};
  Vu0TransMatrix(&local, &local, &offset);
  // Placed once beside the gun: it does not follow the gun afterwards.
  CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_VALUE, row->effect, &local, EFC_RATE_PLAYER);
  if (effect != nullptr) {
    // The effect keeps the pointer, not a copy of the matrix, so the parent must stay valid for as
    // long as the effect may read it.
    effect->mpStartParentMatrix = parent;
    effect->mStartLinkMode = EFFECT_LINK_WHOLE;
  }
  CEfc* cartridge = nullptr;
  // Split players get no cartridge, but a call without a player does.
  if (row->cartridge >= 0 && (player == nullptr || !player->IsSplitPlayer())) {
    cartridge = CEfcCartridge::Create(row->cartridge, parent);
  }
  FMATRIX world;
  Vu0MulMatrix(&world, parent, &local);
  if (player != nullptr && (number == 1 || number == 4 || number == 7 || number == 39)) GroundDust(number, player);
  if (light != nullptr) MuzzleLight(number, world, light);
  return cartridge;
}

// On an unknown type the outputs are not written, so callers should preset them.
void EfcGetColor(int type, uint8_t* r, uint8_t* g, uint8_t* b) {
  struct Colour {
    int type;
    uint8_t r, g, b;
  };
  static constexpr Colour kColours[] = {
      {0, 128, 0, 0}, {1, 96, 128, 144}, {2, 160, 64, 16}, {3, 112, 64, 160}, {4, 128, 128, 128}, {14, 32, 64, 128},
  };
  for (const Colour& c : kColours) {
    if (c.type == type) {
      *r = c.r;
      *g = c.g;
      *b = c.b;
      return;
    }
  }
  KernelAssert(false, "false", kSource, __LINE__);
}

void EfcFootStep(IActor* actor, CCharTblMgr* table, int attribute) {
  if (actor == nullptr) return;
  const int room = GetRoomNo();
  const bool flooded = room == 411 || room == 444;
  if (actor->mKind != ACTOR_KIND_PLAYER) {
    // The rival boss's splash.
    IBossState* boss = GetBossState(actor);
    if (!flooded || boss == nullptr) return;
    if (attribute == 111 && boss->CanSplash()) {
      // If creation fails, the flag stays 0 and the next call tries again; once set, it prevents a
      // second splash from being stacked on the first.
      if (boss->mHasSplash == 0 && EfcPubCreateFor(87, boss->GetSplashMatrix(), actor) != nullptr) boss->mHasSplash = 1;
    } else {
      gEfcPubStop.Raise(87);
      boss->mHasSplash = 0;
    }
    return;
  }
  CPlayer* player = PlayerOf(actor);
  if (player == nullptr) return;
  if (attribute > 31) {
    KernelAssert(false, "false", kSource, __LINE__);
    return;
  }
  // Without a table, or when key flag 3 is off, only the step effect is skipped; the splash
  // handling below still runs.
  if (table != nullptr && table->GetKeyFlag(3)) {
    int effect = -1;
    // The three conditions exclude each other, as room 406 is not in the list and attribute 17
    // differs from 11, so their order does not matter.
    if (attribute == 11 && InRooms(room, {2, 11, 104, 109, 203})) effect = 133;
    if (attribute == 11 && room == 406) effect = 697;
    if (attribute == 17 && room == 112) effect = 685;
    if (effect >= 0) {
      const float yaw = player->GetYaw();
      FMATRIX m;
      Vu0UnitMatrix(&m);
      // Places the effect 30 units along the yaw: yaw 0 moves it by +30 in z, and yaw pi / 2 by
      // +30 in x. The rotation stays unit, so the effect does not turn with the player.
      m.m[3][0] = actor->mPos.x + 30.0f * std::sin(yaw);
      m.m[3][1] = actor->mPos.y;
      m.m[3][2] = actor->mPos.z + 30.0f * std::cos(yaw);
      CEffectBase::Create(EFFECT_KIND_VALUE, effect, &m, EFC_RATE_PLAYER);
    }
  }
  if (!flooded) return;
  const bool split = player->IsSplitPlayer();
  // A split player has its own number and flag, so stopping one splash leaves the other running.
  const int splash = split ? 126 : 86;
  // Taken by reference so that the assignments below change the global flag, which must persist
  // between calls.
  uint8_t& running = gEfcSplashRunning[split ? 1 : 0];
  if (attribute == 11 && (player->GetStateFlags() & PL_STATE_AIR) == 0) {
    if (running == 0 && EfcCreate(splash, player->GetBoneMatrix(0), player) != nullptr) running = 1;
  } else {
    gEfcPubStop.Raise(splash);
    running = 0;
  }
}

// The polygon supplies only its normal; the position comes from the actor, which is expected to be
// at the point of impact.
CEffectBase* EfcSurfaceHit(IActor* actor, const SCollisionPoly* poly) {
  if (actor == nullptr || poly == nullptr) return nullptr;
  FVECTOR normal{poly->normal[0], poly->normal[1], poly->normal[2], 0.0f};
  FVECTOR up{100.0f, 100.0f, 100.0f, 0.0f};
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0AxisMatrixYZ(&m, &normal, &up);
  // With normal (0, 1, 0) and the actor at y = 10, the spark is placed at y = 15. The offset is 5
  // units only for a normal of unit length.
  for (int j = 0; j < 3; ++j) m.m[3][j] = actor->mPos[j] + 5.0f * poly->normal[j];
  return CEffectBase::Create(EFFECT_KIND_VALUE, 235, &m, EFC_RATE_PLAYER);
}
