/*
 * Runs orbs that hover around a player, wait for a flag in a shared table and then fly until they
 * touch something, leave their range or run out of life. Create only stores its arguments; the
 * first Move calls Setup, which places the orb and attaches its effect. Later calls check the
 * holder, latch the flag and test for a burst before they hover or fly, then rebuild the matrix
 * ahead of the collision update. Hover arms the volumes, waits for the latch, counts down and
 * hands over to Launch. The flag table outlives the orbs, so a flag left raised also fires the
 * next orb of that slot.
 */
#include "game/chara/shell/CPl000Shl0e.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* SOURCE = "game/CPl000Shl0e";
uint8_t gOrbFireFlag[PL000_ORB_PLAYERS][PL000_ORB_ORDERS] = {};

bool ValidPlayer(int playerNo) {
  return KernelAssertMsg(playerNo >= 0 && playerNo < PL000_ORB_PLAYERS, "playerNo", "orb flag player out of range",
                         SOURCE, __LINE__);
}

bool ValidOrder(int order) {
  return KernelAssertMsg(order >= 0 && order < PL000_ORB_ORDERS, "order", "orb order out of range", SOURCE,
                         __LINE__);
}

// Offsets in the holder's own frame, one per queue order; HoverPoint turns them by the holder's
// yaw.
constexpr FVECTOR kHoverPoint[PL000_ORB_ORDERS] = {
    {-70.0f, 70.0f, -40.0f, 1.0f}, {30.0f, 130.0f, 70.0f, 1.0f}, {-30.0f, 80.0f, -80.0f, 1.0f},
    {50.0f, 160.0f, -60.0f, 1.0f}, {-30.0f, 100.0f, 80.0f, 1.0f}, {90.0f, 100.0f, 0.0f, 1.0f},
    {-90.0f, 130.0f, 0.0f, 1.0f},  {-70.0f, 130.0f, 40.0f, 1.0f}, {70.0f, 70.0f, -50.0f, 1.0f},
    {70.0f, 130.0f, 50.0f, 1.0f}};
constexpr int kRow = 30;
constexpr uint32_t kMask = 0x30F3F;
constexpr int kOrbEffect = 624;
constexpr int kBurstEffect = 441;
constexpr int kSoundSet = 3;

int RandomOrbSound() { return 11 + static_cast<int>(gMtRandom.GetU32() % 2); }

}  // namespace

CPl000Shl0e* CPl000Shl0e::Create(CPlayer* owner, const FMATRIX* bone, int16_t yaw, uint8_t order, uint8_t playerNo,
                                 uint8_t spread) {
  if (owner == nullptr) return nullptr;
  if (!ValidOrder(order) || !ValidPlayer(playerNo)) return nullptr;
  CPl000Shl0e* orb = CreateShell<CPl000Shl0e>(owner);
  if (orb == nullptr) return nullptr;
  orb->mpBone = bone;
  orb->mYaw = yaw;
  orb->mOrder = order;
  orb->mPlayerNo = playerNo;
  orb->mSpread = spread;
  return orb;
}

// This need not be the owner given to Create: KeepOwner watches the owner, while the holder gives
// the hover point, the yaw and the lock-on target.
CPlayer* CPl000Shl0e::Holder() const {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[mPlayerNo] : nullptr;
}

// Turns the offset about y and adds it to the holder's position. For order 0, (-70, 70, -40), a
// quarter turn (s 1, c 0) gives x -40 and z 70; the height stays 70.
FVECTOR CPl000Shl0e::HoverPoint(const CPlayer* holder) const {
  const FVECTOR& p = kHoverPoint[mOrder];
  const float s = Vu0SinAngle16(holder->mYaw);
  const float c = Vu0CosAngle16(holder->mYaw);
  return FVECTOR{holder->mPos.x + p.x * c + p.z * s, holder->mPos.y + p.y, holder->mPos.z - p.x * s + p.z * c, 1.0f};
}

void CPl000Shl0e::OnKillRequest() {
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
}

void CPl000Shl0e::Setup() {
  CPlayer* holder = Holder();
  if (!KernelAssertMsg(holder != nullptr, "pPlayer", "no player of the orb's number", SOURCE, __LINE__)) {
    RequestKill();
    return;
  }
  mMoving = 0;
  mSubPhase = 0;
  mHoverTimer = kHoverTime;
  mPos = HoverPoint(holder);
  mAnchor = mPos;
  BuildYawMatrix(mYaw);
  mEffect = AttachEffect(EFFECT_KIND_VALUE, kOrbEffect, &mMatrix, EFFECT_LINK_WHOLE, false);
  PlaySound(RandomOrbSound(), kSoundSet, mPos);
  mStep[0] = 1;
}

void CPl000Shl0e::Burst() {
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBurstEffect, &mMatrix);
  PlaySound(RandomOrbSound(), kSoundSet, mPos);
  PlaySound(RandomOrbSound(), kSoundSet, mPos);
  RequestKill();
}

void CPl000Shl0e::Move() {
  if (!KeepOwner()) return;
  if (mStep[0] == 0) {
    Setup();
    return;
  }
  UpdateSpeed();
  CPlayer* holder = Holder();
  if (holder == nullptr || (holder->IsSplitPlayer() && holder->mSplitHold == 0) || mEffect.IsOver()) {
    RequestKill();
    return;
  }
  // Latched: lowering the flag later does not stop the orb, and a flag raised before the volumes
  // are armed is not lost.
  if (IsFlagRaised(mPlayerNo, mOrder)) mArmed = 1;
  const float dx = mPos.x - mAnchor.x;
  const float dy = mPos.y - mAnchor.y;
  const float dz = mPos.z - mAnchor.z;
  // While hovering the anchor equals the position, so the range only counts in flight, measured
  // from the last hover point. The results are those of the previous collision update.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > kRange || (ResultOf(1) & PL000_RESULT_ENEMY) != 0 ||
      (ResultOf(0) & PL000_RESULT_CONTACT) != 0) {
    Burst();
    return;
  }
  if (mMoving == 0) {
    Hover(holder);
  } else {
    mLife -= mSpeed;
    if (mLife < 0.0f) {
      Burst();
      return;
    }
    mV = std::min(mV + 0.18f * mSpeed, 9.0f);
    // The step grows with the square of mV, up to 81 a frame at the cap. At mSpeed 1 the orb
    // passes the range of 600 after about 37 frames, well before its life of 100 runs out.
    const float step = mV * mV * mSpeed;
    mPos.x += mDirection.x * step;
    mPos.y += mDirection.y * step;
    mPos.z += mDirection.z * step;
  }
  BuildYawMatrix(mYaw);
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CPl000Shl0e::Hover(CPlayer* holder) {
  switch (mSubPhase) {
    case 0: {
      mHoverTimer -= mSpeed;
      // The timer has to fall below zero: from 7 at mSpeed 1 the volumes are armed on the eighth
      // hovering frame.
      if (mHoverTimer >= 0.0f) break;
      int rows = 0;
      const SAttackStatus* table = OwnerAttackTable(&rows);
      if (!KernelAssert(table != nullptr && kRow < rows, "row < rows", SOURCE, __LINE__)) {
        RequestKill();
        return;
      }
      // Entry 0 uses the contact sphere of radius 10 and entry 1 the attack sphere of radius 50.
      Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
      Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 1);
      Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 0.0f, 10.0f);
      Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 50.0f);
      ArmPairCollision(mList, sizeof(mList), mShapes, sizeof(mShapes), table + kRow, rows - kRow, kMask);
      mSubPhase = 1;
      break;
    }
    case 1:
      if (mArmed == 0) break;
      // Spaces the shots out even when all flags go up together: order 3 waits 39 or 40, order 0
      // only 0 or 1.
      mHoverTimer = 13.0f * static_cast<float>(mOrder) + static_cast<float>(gMtRandom.GetU32() % 2);
      mSubPhase = 2;
      break;
    default:
      mHoverTimer -= mSpeed;
      if (mHoverTimer < 0.0f) {
        // Returning here keeps the anchor at the last hover point; the lines below would tie the
        // orb to the holder for another frame.
        Launch(holder);
        return;
      }
      break;
  }
  mPos = HoverPoint(holder);
  mAnchor = mPos;
}

void CPl000Shl0e::Launch(CPlayer* holder) {
  mMoving = 1;
  mYaw = holder->mYaw;
  // A random 16-bit angle covers the full circle, and the cast wraps the sum.
  if (mSpread != 0) mYaw = static_cast<int16_t>(mYaw + static_cast<int16_t>(gMtRandom.GetU32() & 0xFFFF));
  // The point lies ahead of the holder, not of the orb, so without spread the orbs converge on it
  // from their different hover points.
  FVECTOR aim{holder->mPos.x + Vu0SinAngle16(mYaw) * kAimDistance, mPos.y,
              holder->mPos.z + Vu0CosAngle16(mYaw) * kAimDistance, 1.0f};
  FVECTOR target{};
  if (mSpread == 0 && holder->GetLockOnPos(&target)) aim = target;
  const FVECTOR toAim{aim.x - mPos.x, aim.y - mPos.y, aim.z - mPos.z, 0.0f};
  Vu0UnitVector(&mDirection, &toAim);
  mDirection.w = 0.0f;
  mV = 0.18f;
  mLife = kLife;
  PlaySound(13, kSoundSet, mPos);
}

void CPl000Shl0e::SetAllFlags(int playerNo, uint8_t value) {
  if (!ValidPlayer(playerNo)) return;
  for (uint8_t& flag : gOrbFireFlag[playerNo]) flag = value;
}

void CPl000Shl0e::SetFlag(int playerNo, int order, uint8_t value) {
  if (!ValidPlayer(playerNo) || !ValidOrder(order)) return;
  gOrbFireFlag[playerNo][order] = value;
}

// Unlike the setters this reports nothing for a bad index, it just answers false.
bool CPl000Shl0e::IsFlagRaised(int playerNo, int order) {
  if (playerNo < 0 || playerNo >= PL000_ORB_PLAYERS || order < 0 || order >= PL000_ORB_ORDERS) return false;
  return gOrbFireFlag[playerNo][order] != 0;
}

void CPl000Shl0e::ResetFlags() {
  for (auto& row : gOrbFireFlag) {
    for (uint8_t& flag : row) flag = 0;
  }
}
