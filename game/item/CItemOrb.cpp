/*
 * Runs a collectable orb from creation to pick-up. Move counts down a start delay, Setup then
 * creates the effect that shows the orb, and from the next call Update handles hiding, expiry,
 * pick-up, attraction and falling, in that order. mPos holds the working position, and BuildWorld
 * turns it into mWorld, which the effect was given as its parent. An orb ends through RequestKill,
 * whether it was taken, ran out of life or lost its effect. While OrbCollector is active,
 * attraction leads to it instead of the player.
 */
#include <algorithm>
#include <cmath>

#include "game/world/CCollisionScr.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/world/CStage.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {
constexpr const char* kSource = "game/CItemOrb";

constexpr int kSizeEffect[5] = {45, 186, 187, 188, 189};
constexpr int kPickupEffect = 185;
constexpr float kAttractMax = 50.0f;
constexpr float kFallMin = -10.0f;
constexpr float kBounceSpeed = 3.0f;

int SizeClass(int kind) {
  switch (kind) {
    case 1:
    case 10:
    case 13:
      return 1;
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 14:
      return 2;
    case 3:
    case 12:
    case 15:
      return 3;
    case 4:
      return 4;
    default:
      return 0;
  }
}

bool IsPickup(int kind) { return kind >= 16 && kind <= 21; }

void Colour(CEffectBase* effect, int kind) {
  const uint8_t* rgb = ItemOrbColour(kind);
  effect->mOverrideMode = 2;
  for (int i = 0; i < 3; ++i) effect->mOverrideColour[i] = rgb[i];
}

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

FVECTOR CollectorPosition() {
  FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  if (const FMATRIX* m = OrbCollector.matrix) return FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
  IActor* source = OrbCollector.target != nullptr ? OrbCollector.target : OrbCollector.actor;
  if (source != nullptr) source->GetPos(&at);
  return at;
}

// The attraction radius: the collector's while it is active, else the room's.
float AttractRadius() {
  if (OrbCollector.active != 0) {
    if (OrbCollector.kind == 0) return 3000.0f;
    if (OrbCollector.kind == 1) return 4000.0f;
    KernelAssert(false, "false", kSource, __LINE__);
    return 300.0f;
  }
  const int room = GetRoomNo();
  return room == 216 || room == 608 ? 10000.0f : 300.0f;
}

CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

CGameW* GameRecord() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpGameW : nullptr;
}

// Red orbs of every size are counted by worth under item 0, and mOrbTotal is raised by the same
// amount.
void AddRedOrbs(int amount) {
  if (CGameW* game = GameRecord()) {
    game->AddItemCount(0, amount);
    game->mOrbTotal += amount;
  }
}
}  // namespace

CItemOrb* CItemOrb::Create(const FMATRIX* parent, const SItemEntry& entry, bool falling, float delay) {
  CItemOrb* orb = CWork::Create<CItemOrb>(ITEM_WORK_LIST, -1);
  if (orb == nullptr) return nullptr;
  orb->Init(parent, entry);
  orb->mFalling = falling ? 1 : 0;
  orb->mTimer = delay;
  orb->mPos = entry.position;
  orb->mPos.w = 1.0f;
  orb->BuildWorld(&orb->mWorld, orb->mPos);
  return orb;
}

void CItemOrb::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      mTimer -= mSpeed;
      if (mTimer > 0.0f) return;
      mTimer = 0.0f;
      Setup();
      return;
    case 1:
      Update();
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
  }
}

void CItemOrb::Setup() {
  uint8_t& kind = mEntry.kind;
  if (kind == ITEM_KIND_GOLD || kind == ITEM_KIND_YELLOW) {
    // Either kind becomes the one the orb mode calls for. The entry itself is changed, so the
    // colour here and the carry limit and count in Collect follow it.
    kind = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE) == 1 ? ITEM_KIND_GOLD : ITEM_KIND_YELLOW;
  }
  mPos = mEntry.position;
  mPos.w = 1.0f;
  int number;
  if (kind == ITEM_KIND_FRAGMENT) {
    number = 586;
  } else if (IsPickup(kind)) {
    number = 160;
  } else {
    KernelAssert(kind <= 21, "false", kSource, __LINE__);
    number = kSizeEffect[kind <= 21 ? SizeClass(kind) : 0];
  }
  CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_VALUE, number, nullptr, 0x40);
  if (effect == nullptr) {
    RequestKill();
    return;
  }
  mEffect = effect;
  BuildWorld(&mWorld, mPos);
  effect->SetParent(nullptr, &mWorld, EFFECT_LINK_WHOLE);
  effect->mEndFlag = 1;
  if (kind != ITEM_KIND_FRAGMENT && !IsPickup(kind)) Colour(effect, kind);
  if (mHidden != 0) effect->mHide = 1;
  mStep[0] = 1;
}

void CItemOrb::Update() {
  // Advances by one per call, not by mSpeed, so the remainder tests below get whole frame numbers;
  // mLife falls by mSpeed.
  mTimer += 1.0f;
  CEffectBase* effect = mEffect.Get();
  if (effect == nullptr || effect->IsEnd()) {
    RequestKill();
    return;
  }
  // A hidden orb stops here: its life does not run and it cannot be taken.
  if (mHidden != 0) {
    effect->mHide = 1;
    return;
  }
  effect->mHide = 0;
  // Attraction suspends both the countdown and the blinking. At mSpeed 1 a life of 1200 starts to
  // blink after about 800 frames, hidden on each eighth frame, then on each third once below 200.
  if (mTimed != 0 && mAttracted == 0) {
    const int frame = static_cast<int>(mTimer);
    if (mLife < 200.0f) {
      effect->mHide = frame % 3 == 0 ? 1 : 0;
    } else if (mLife < 400.0f) {
      effect->mHide = frame % 8 == 0 ? 1 : 0;
    }
    mLife -= mSpeed;
    if (mLife < 0.0f) {
      RequestKill();
      return;
    }
  }
  CPlayer* player = MainPlayer();
  // Life has already been counted down, but the orb neither moves nor falls while the player is
  // barred from taking it.
  if (player == nullptr || ItemPickupBlocked(*player)) return;

  FVECTOR target{};
  player->GetPos(&target);
  if (Distance(target, mPos) < ITEM_PICKUP_DISTANCE) {
    if (Collect(false)) RequestKill();
    return;
  }
  mNoticeGiven = 0;
  // The player was tested first, so an orb within reach of both goes to the player. From here on
  // the target is the collector's position.
  if (OrbCollector.active != 0) {
    target = CollectorPosition();
    if (Distance(target, mPos) < ITEM_PICKUP_DISTANCE) {
      if (Collect(true)) RequestKill();
      return;
    }
  }
  if (mAttracted != 0) {
    mAttractSpeed = UtilAddLimit(mAttractSpeed, kAttractMax, 0.3f * mSpeed);
    // The step is the square of a speed growing by 0.3, held to 50: at mSpeed 1 it is 9 on the
    // tenth frame and reaches 50 on the 24th. The target is at least 50 away here, so the
    // direction has a length to normalise.
    const float step = std::min(mAttractSpeed * mAttractSpeed, kAttractMax);
    FVECTOR toward{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
    Vu0NormalizeSelf(&toward);
    mPos.x += toward.x * step * mSpeed;
    mPos.y += toward.y * step * mSpeed;
    mPos.z += toward.z * step * mSpeed;
  } else if (ItemGetCategory(mEntry.kind) == 0 && Distance(target, mPos) < AttractRadius()) {
    // Nothing here clears the flag, so the orb keeps coming even after the target leaves the
    // radius.
    mAttracted = 1;
    mFalling = 0;
  }
  if (mFalling != 0) Fall();
  BuildWorld(&mWorld, mPos);
}

void CItemOrb::Fall() {
  CGameMediator* mediator = GetGameMediator();
  CStage* stage = mediator != nullptr ? mediator->mpStage : nullptr;
  if (stage == nullptr || !stage->IsCollisionEnabled()) {
    mFalling = 0;
    return;
  }
  mFallSpeed = std::max(mFallSpeed - 0.1f * mSpeed, kFallMin);
  if (mLandingKnown == 0) {
    FVECTOR from = mPos;
    // Starts the search a little above the orb, so that ground at its own height can be found.
    // Without ground the present height serves as the landing.
    from.y += 5.0f;
    FVECTOR ground{};
    CCollisionScr* scenery = stage->GetCollisionScr();
    mLandingHeight = scenery != nullptr && scenery->CheckGround(&from, &ground, nullptr, 0) ? ground.y : mPos.y;
    mLandingKnown = 1;
  }
  // After the first landing the bounce speed stays at 3 while the fall speed restarts from 0, so
  // at mSpeed 1 the orb rises about 43 units and is back after some 60 frames. The second landing
  // ends the fall.
  mPos.y += (mFallSpeed + mBounceSpeed) * mSpeed;
  if (mPos.y >= mLandingHeight) return;
  mPos.y = mLandingHeight;
  if (mBounced != 0) {
    mFalling = 0;
    return;
  }
  mBounced = 1;
  mBounceSpeed = kBounceSpeed;
  mFallSpeed = 0.0f;
  if (mEntry.kind == ITEM_KIND_FRAGMENT) gMseGrm.PlaySe(0, 29, 0, 0);
}

bool CItemOrb::Collect(bool intoCollector) {
  const int kind = mEntry.kind;
  CGameW* game = GameRecord();
  const int limit = ItemCarryLimit(kind);
  if (limit >= 0 && game != nullptr && game->GetItemCount(kind) >= limit) {
    if (!intoCollector && mNoticeGiven == 0) {
      mNoticeGiven = 1;
      CGameMediator* mediator = GetGameMediator();
      if (mediator != nullptr && mediator->mpEvent != nullptr) mediator->mpEvent->QueueItemNotice(kind, 2);
    }
    return false;
  }

  CPlayer* player = MainPlayer();
  if (kind != 8 && !IsPickup(kind)) {
    FMATRIX matrix;
    Vu0UnitMatrix(&matrix);
    if (intoCollector) {
      const FVECTOR at = CollectorPosition();
      Vu0TransMatrix(&matrix, &matrix, &at);
      // The scaling comes after the translation and touches X and Y alone, so the position in row
      // 3 is unaffected.
      matrix[0][0] *= OrbCollector.effectScale;
      matrix[1][1] *= OrbCollector.effectScale;
    }
    CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_EFFECT, kPickupEffect, &matrix, EFFECT_RATE_STD);
    if (effect != nullptr) {
      Colour(effect, kind);
      if (!intoCollector && player != nullptr) effect->SetParent(&matrix, player->GetBoneMatrix(2), EFFECT_LINK_WHOLE);
    }
    gMseGrm.PlaySe3d(0, kind <= 2 ? 0 : 1, mPos, 0, 0, 0);
  }

  static constexpr int kGreen[3] = {1000, 5000, 10000};
  static constexpr int kGreenOrbs[3] = {100, 200, 300};
  static constexpr int kWhite[3] = {1000, 3000, 5000};
  if (kind <= 4) {
    if (intoCollector) {
      OrbCollectorReceive(OrbCollector.kind, 0, ItemRedOrbWorth(kind));
    } else {
      AddRedOrbs(ItemRedOrbWorth(kind));
    }
  } else if (kind >= 10 && kind <= 12) {
    if (intoCollector) {
      OrbCollectorReceive(OrbCollector.kind, 10, kGreen[kind - 10]);
    } else if (player != nullptr) {
      float& hp = player->mDamageResult.hp;
      const float hpMax = player->mStatusBlock.calc.hp;
      // Compared as whole numbers, so 7000.2 against 7000.7 counts as full. At full vitality kind
      // 11 becomes 200 red orbs; at 3000 of 7000 it heals to 7000, not 8000.
      if (static_cast<int32_t>(hp) == static_cast<int32_t>(hpMax)) {
        AddRedOrbs(kGreenOrbs[kind - 10]);
      } else {
        hp = std::min(hp + static_cast<float>(kGreen[kind - 10]), hpMax);
      }
    }
  } else if (kind >= 13 && kind <= 15) {
    if (intoCollector) {
      OrbCollectorReceive(OrbCollector.kind, 13, kWhite[kind - 13]);
    } else if (player != nullptr) {
      player->AddDreadfireGauge(static_cast<float>(kWhite[kind - 13]), true);
    }
  } else if (kind != 7 && kind != 8 && game != nullptr) {
    game->AddItemCount(kind, 1);
  }
  if (!intoCollector) MarkTaken();
  return true;
}

// The effect is an object of its own and has to be killed along with the orb.
void CItemOrb::OnKillRequest() { mEffect.Kill(); }
