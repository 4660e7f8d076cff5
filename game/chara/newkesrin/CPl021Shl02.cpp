/*
 * Runs an attack sphere that stays where it was placed: it waits, strikes for a while, then
 * removes itself. Create only stores the position, direction and attack number; Setup, reached
 * through the first step of Move, turns them into the matrix, the effect and the collision volume.
 * One timer, counted down by the frame speed and reloaded from the owner's parameters, drives both
 * the wait and the strike.
 */
#include "game/chara/newkesrin/CPl021Shl02.h"

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl021Shl02";
constexpr int kCutEffect = 456;
constexpr uint32_t kMask = 0x700;

}  // namespace

CWork* CPl021Shl02::Create(const FVECTOR& position, const FVECTOR& direction, CPlayer* owner, uint8_t attackId) {
  CPl021Shl02* shell = CreateOwned<CPl021Shl02>(owner, PL021_SLASH_WORK_LIST);
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mDirection = FVECTOR{direction.x, direction.y, direction.z, 0.0f};
  shell->mCutAttackId = attackId;
  return shell;
}

void CPl021Shl02::Setup() {
  mStep[0] = STEP_WAIT;
  mYaw = YawAngle(YawRadians(mDirection));
  BuildDirectionMatrix(mDirection);
  mCutEffect = AttachEffect(EFFECT_KIND_GENERATOR, kCutEffect, &mMatrix, EFFECT_LINK_UNSCALED, false);
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  Pl000WriteEntry(mList, COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteSphere(mShape, 0.0f, 0.0f, 0.0f, Param(0x130));
  mCollision.Init(mList, sizeof(mList), mShape, sizeof(mShape), PL000_SHELL_GROUP, table, rows, this, nullptr);
  mCollision.mHitMask = kMask;
  // Attack 10 strikes with row 8 of the owner's table; any other id, 9 included, takes row 7.
  mCollision.SetAttackStatus(mCutAttackId == 10 ? 8 : 7);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCutTime = Param(0x134);
}

void CPl021Shl02::OnKillRequest() { ReleaseEffect(&mCutEffect); }

void CPl021Shl02::Move() {
  if (!KeepOwner()) return;
  UpdateSpeed();
  switch (mStep[0]) {
    case STEP_SETUP: Setup(); break;
    case STEP_WAIT:
      // The volume is not registered while it waits: it cannot hit yet.
      mCutTime -= mSpeed;
      // The test is strictly below zero: a wait of 2 at speed 1 counts 1, 0, -1, so the third pass
      // switches to the strike and the sphere is first registered on the next Move.
      if (mCutTime < 0.0f) {
        mStep[0] = STEP_STRIKE;
        mCutTime = Param(0x138);
      }
      break;
    case STEP_STRIKE:
      mCutTime -= mSpeed;
      // Tested before the update, so the pass that runs out of time no longer registers the
      // sphere.
      if (mCutTime < 0.0f) {
        mStep[0] = STEP_REMOVE;
        break;
      }
      mYaw = YawAngle(YawRadians(mDirection));
      BuildDirectionMatrix(mDirection);
      mCollision.Update(0, mSpeed);
      break;
    case STEP_REMOVE:
      ReleaseEffect(&mCutEffect);
      RequestKill();
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl021Shl02::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  BookStyle(status, damage, factorA, factorB, killed, PL021_STYLE_SLASH);
}
