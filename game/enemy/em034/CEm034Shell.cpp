// The frame the gunner boss's projectiles share, and the straight flight of the bullet and the
// launcher shot.
#include "game/enemy/em034/CEm034Shell.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em034/CEm034.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CView.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a projectile through set-up, flight, ending and removal by mStep[0], and supplies the
// helpers from which subclasses build a flight. Setup calls CommonSetup, which fills and registers
// the two collision volumes and moves on to step 1. From then on Flight changes mPos and
// mVelocity, and the matrix helpers rebuild mMatrix, whose address the volumes and the trail were
// given. AttackResult and DefenceResult read back what the volumes met, and the flight answers
// through EnterEnd or by writing mStep[0] itself.
constexpr const char* kSource = "game/CEm034Shell";
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kHitMask = 0x30443;
constexpr uint32_t kAllyHitMask = 0x3050c;

// The style records a parried bullet and a shot-down projectile pay.
constexpr uintptr_t kParryKey = 0xE0340001u;
constexpr uintptr_t kShotDownKey = 0xE0340002u;

}  // namespace

CEm034Shell::CEm034Shell() { Vu0UnitMatrix(&mMatrix); }

void CEm034Shell::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      if (CEffectBase* trail = Trail(); trail == nullptr) mTrail.Clear();
      Flight();
      break;
    case 2:
      // mStep[1] makes BeginEnd run once. A flight that sets only mStep[0] gets it here, while
      // EnterEnd has already called it and left mStep[1] at 1.
      if (mStep[1] == 0) {
        mStep[1] = 1;
        BeginEnd();
      }
      EndStep();
      break;
    case 3:
      Remove();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm034Shell::BeginEnd() { mEndTimer = 1.0f; }

// The timer must fall below zero, not just reach it. With mSpeed at 1, a timer of 1 becomes 0 on
// the first call and -1 on the second, which selects step 3; Remove then runs on the next Move.
void CEm034Shell::EndStep() {
  mEndTimer -= mSpeed;
  if (mEndTimer < 0.0f) mStep[0] = 3;
}

void CEm034Shell::Remove() { KillWithChild(); }

// An override has to call this one too, or the trail and the collision volumes are not let go.
void CEm034Shell::OnKillRequest() {
  if (CEffectBase* trail = Trail()) trail->RequestKill();
  mTrail.Clear();
  mCollision.ReleaseAll();
}

CEffectBase* CEm034Shell::Trail() const { return static_cast<CEffectBase*>(mTrail.Get()); }

// A missing volume reads as 0, the same as no contact, so callers need no null check.
uint32_t CEm034Shell::AttackResult() const {
  const CCollision* v = mCollision.GetVolume(0);
  return v != nullptr ? v->mResult : 0;
}

uint32_t CEm034Shell::DefenceResult() const {
  const CCollision* v = mCollision.GetVolume(1);
  return v != nullptr ? v->mResult : 0;
}

void CEm034Shell::PayStyle(bool shotDown) {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (player == nullptr) return;
  player->GetStylishCount()->AddHitPoint(shotDown ? kShotDownKey : kParryKey, 120.0f, shotDown ? 1000.0f : 100.0f);
}

// Reads mPos, mVelocity and mAlly, so the creator must have set them before the first Move.
// Without this call a shell stays in step 0.
void CEm034Shell::CommonSetup(const SEm034ShellCollision& desc) {
  mStep[0] = 1;
  mStep[1] = 0;
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mVector[0] = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  AimMatrix();
  // Ally mode alone is not enough: the description must also allow the ally group. The bullet
  // does, the missile does not and keeps group 3.
  const bool ally = mAlly != 0 && desc.allyGroup;
  const uint8_t flags[2] = {desc.attackFlags, 2};
  for (int n = 0; n < 2; ++n) {
    uint8_t* entry = &mList[n * COLLISION_ENTRY_BYTES];
    entry[0] = flags[n];
    entry[1] = 0;
    WriteU16LE(entry + 2, static_cast<uint16_t>(n));
    uint8_t* shape = &mShapes[n * COLLISION_SHAPE_BYTES];
    // Clearing first leaves zero in every shape byte not written below. Offset 32, the radius, is
    // the one Blast rewrites later.
    std::memset(shape, 0, COLLISION_SHAPE_BYTES);
    shape[0] = COLLISION_KIND_SPHERE;
    WriteF32LE(shape + 24, desc.offsetZ);
    WriteF32LE(shape + 28, 1.0f);
    WriteF32LE(shape + 32, desc.radius[n]);
  }
  // The lists are members because Blast edits them in place and registers entry 0 again without
  // another Init.
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), ally ? 1 : 3, kEm034AttackStatus,
                  EM034_ATTACK_STATUS, this, nullptr);
  mCollision.mHitMask = ally ? kAllyHitMask : kHitMask;
  // A negative allyStatus keeps the normal entry: the bullet's {0, 5} gives 5 in ally mode, the
  // missile's {1, -1} gives 1 in both modes.
  mCollision.SetAttackStatus(mAlly != 0 && desc.allyStatus >= 0 ? desc.allyStatus : desc.status);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
}

void CEm034Shell::AxisMatrix(void (*axis)(FMATRIX*, FVECTOR*, FVECTOR*), FVECTOR dir, FVECTOR hint) {
  // A zero vector has no direction to build axes from, hence the identity. The position is written
  // after either branch because the unit matrix resets that row.
  if (dir.x * dir.x + dir.y * dir.y + dir.z * dir.z > 0.0f) {
    axis(&mMatrix, &dir, &hint);
  } else {
    Vu0UnitMatrix(&mMatrix);
  }
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
}

void CEm034Shell::AimMatrix() { AxisMatrix(Vu0AxisMatrixZY, mVelocity, FVECTOR{0.0f, 1.0f, 0.0f, 0.0f}); }

void CEm034Shell::YawFromVelocity() {
  mVector[0].y = std::atan2(mVelocity.x, mVelocity.z);
  // A full turn is 65536 units and 0 points along +z, so a velocity along +x gives pi/2 and 16384.
  // The step through int32_t lets a negative angle wrap, as converting a negative float straight
  // to an unsigned type is undefined.
  SetEnemyYaw(this, static_cast<uint16_t>(static_cast<int32_t>(mVector[0].y * 65536.0f / kTwoPi + 0.5f)));
}

void CEm034Shell::Orient() {
  YawFromVelocity();
  AimMatrix();
  // Comes after AimMatrix so that the volumes are updated with this frame's matrix.
  mCollision.Update(0, mSpeed);
}

void CEm034Shell::MakeTrail(int no, uint32_t rateBits) {
  CEffectBase* trail = CEffectBase::Create(3, no, &mMatrix, rateBits);
  mTrail = CWorkRef::Of(trail);
  if (trail == nullptr) return;
  trail->mEndFlag = 1;
  trail->SetParent(nullptr, &mMatrix, 3);
}

void CEm034Shell::SoundWhenNear(int se, float range) {
  if (mSoundPlayed != 0) return;
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  // Without a camera the sound is not marked as played, so the next frame tries again.
  if (!KernelAssert(camera != nullptr, "pCam != (CCamera *)NULL", kSource, __LINE__)) return;
  if (Vu0Distance(&camera->mEye, &mPos) < range) {
    PlaySe(se);
    mSoundPlayed = 1;
  }
}

void CEm034Shell::PlaySe(int se) const { gMseGrm.PlayEnemySe3d(se, mPos, EM034_SOUND_SET, 0); }

void CEm034Shell::Blast(float radius) {
  // Drops the defence volume as well, and only entry 0 is registered again. The shape keeps its z
  // offset; just the radius changes.
  mCollision.ReleaseAll();
  mList[0] = 1;
  WriteF32LE(mShapes + 32, radius);
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
}

// ---- Straight shots ----

void CEm034StraightShell::Setup() {
  // The straight shots' trails are standard effects: they run in the standard rate group.
  MakeTrail(mRow.trail, EFFECT_RATE_STD);
  mLifetime = 120.0f;
  CommonSetup(mRow.collision);
}

void CEm034StraightShell::Flight() {
  mLifetime -= mSpeed;
  // Running out of time skips step 2, so neither BeginEnd nor a hit effect happens. At mSpeed 1
  // the 120th flight frame leaves exactly 0 and still flies; the 121st removes the shot.
  if (mLifetime < 0.0f) {
    mStep[0] = 3;
    return;
  }
  mPos.x += mVelocity.x * mSpeed;
  mPos.y += mVelocity.y * mSpeed;
  mPos.z += mVelocity.z * mSpeed;
  SoundWhenNear(mRow.nearSound, mRow.nearRange);
  // The attack volume is asked first, so a frame with both results counts as a strike and pays no
  // style. Both branches return before Orient, so mMatrix still holds the last oriented pose when
  // the hit effect is placed.
  if (const uint32_t hit = AttackResult(); hit != 0) {
    EnterEnd();
    OnStrike(hit);
    return;
  }
  if (const uint32_t struck = DefenceResult(); (struck & 3u) != 0) {
    EnterEnd();
    OnParried(struck);
    return;
  }
  Orient();
  CWorkTrans::RequestDraw(this);
}
