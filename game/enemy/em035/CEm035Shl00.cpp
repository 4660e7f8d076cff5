// The swordsman boss's thrown sword.
#include "game/enemy/em035/CEm035Shl00.h"

#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/effect/CAfterImage.h"
#include "game/enemy/EmBoundItem.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl01.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Flies a thrown sword out to the player and back to its boss, as a state machine kept in
// mStep[0]. Move picks the state: Home and Grind chase the point from TargetPoint, Return heads
// for the boss's bone, and a state that does not end the sword is followed by Finish. Finish
// rebuilds mMatrix from mPos and mMove.velocity, and the model, the effects and both collision
// volumes share that one matrix. Volume 0 is the attack and volume 1 the body, and Home turns
// their hit words into state changes.
constexpr const char* kSource = "game/CEm035Shl00";
constexpr int kItemTextures = 31;
constexpr int kItemModel = 32;
constexpr int kItemShadow = 33;
constexpr int kAttackStatus = 10;
constexpr uint32_t kHitMask = 0x30443;
constexpr float kReturnSpeed = 20.0f;

constexpr SShellMoveParam kFlight{20.0f, 0.0f, 0.0f, EM035_THROWN_FLIGHT, 1.0f, 1200, 200.0f, 2000};
// Differs from kFlight in its first and sixth values alone; StartGrinding swaps it in.
constexpr SShellMoveParam kGrind{30.0f, 0.0f, 0.0f, EM035_THROWN_FLIGHT, 1.0f, 2400, 200.0f, 2000};

}  // namespace

CEm035Shl00::CEm035Shl00() { Vu0UnitMatrix(&mMatrix); }

// Stores just the place, the velocity and the boss. Models, effects and volumes are made later by
// Setup, when Move finds the sword in its setup step.
CEm035Shl00* CEm035Shl00::Create(const FVECTOR& position, const FVECTOR& velocity, CEm035* owner) {
  CWorkPull pull;
  CEm035Shl00* sword = pull.Start<CEm035Shl00>(9);
  if (sword == nullptr || !pull.End()) return nullptr;
  sword->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  sword->mMove.velocity = FVECTOR{velocity.x, velocity.y, velocity.z, 0.0f};
  sword->mBoss = owner;
  return sword;
}

void CEm035Shl00::PreMove() {
  // A boss that went leaves no hand to return to.
  mBoss.DropGone();
}

// The step goes to homing first, so a failure only has to overwrite it with EM035_THROWN_END, and
// the next Move kills the sword.
void CEm035Shl00::Setup() {
  mStep[0] = EM035_THROWN_HOMING;
  const CEm035* boss = mBoss.GetLinked();
  if (boss == nullptr) {
    mStep[0] = EM035_THROWN_END;
    return;
  }
  void* model = EmBoundItem(boss->mpItem[kItemModel], boss->mItemSize[kItemModel]);
  void* shadow = EmBoundItem(boss->mpItem[kItemShadow], boss->mItemSize[kItemShadow]);
  if (model == nullptr || !mDraw.SetModel(model, boss->mpItem[kItemTextures], boss->mItemSize[kItemTextures]) ||
      shadow == nullptr || !mShadow.Setup(mDraw.GetModel(), shadow)) {
    KernelAssert(false, "sword model", kSource, 120);
    mStep[0] = EM035_THROWN_END;
    return;
  }
  mKind = ACTOR_KIND_ENEMY_SHELL;
  EnemyRotation(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // The matrix is filled before the trail, the after-image and both volumes are given its address.
  Em035AimMatrix(&mMatrix, mMove.velocity, mPos);
  CEffectBase* trail = CEffectBase::Create(3, 809, nullptr, 0x10);
  if (trail != nullptr) {
    trail->SetParent(nullptr, &mMatrix, 3);
    trail->mEndFlag = 1;
  }
  mTrail = trail;
  mAfterImage = CWorkRef::Of(CAfterImage::CreateEx(18, &mMatrix, 1));
  PutSphere(0, 5, 0, 80.0f);
  PutSphere(1, 2, 0, 90.0f);
  Bind(2, 3, Em035AttackStatus(), EM035_ATTACK_STATUS, kAttackStatus);
  mCollision.mHitMask = kHitMask;
  Arm(0, -1, &mMatrix);
  Arm(1, -1, &mMatrix);
  mSpin = 0;
  mHeightBonus = 0.0f;
  SetMoveParam(&kFlight);
}

void CEm035Shl00::OnExit() {
  CEmVolumeShell::OnExit();
  mDraw.Release();
  mShadow.Release();
}

void CEm035Shl00::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  mDraw.Draw(&mMatrix);
  mShadow.Draw();
}

// Both effects were given the address of mMatrix, so they are told to end along with the sword
// that owns it.
void CEm035Shl00::OnKillRequest() {
  mTrail.Kill();
  if (CWork* trail = mAfterImage.Get()) trail->RequestKill();
  mAfterImage.Clear();
}

// Adds the collision's push, the translation row of its first correction matrix, to the position.
// mMatrix keeps the old place until the next Finish.
void CEm035Shl00::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  mPos.x += push.m[3][0];
  mPos.y += push.m[3][1];
  mPos.z += push.m[3][2];
}

// Aims 150 above the player's position, plus the height bonus. With no player the sword's own
// position is the target.
FVECTOR CEm035Shl00::TargetPoint() const {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return mPos;
  return FVECTOR{player->mPos.x, player->mPos.y + 150.0f + mHeightBonus, player->mPos.z, 1.0f};
}

void CEm035Shl00::Move() {
  UpdateSpeed();
  if (mStep[0] == EM035_THROWN_SETUP) {
    Setup();
    return;
  }
  // Without its boss there is no hand to return to.
  if (mBoss.GetLinked() == nullptr) mStep[0] = EM035_THROWN_END;
  // Return uses the boss pointer unchecked, so a sword without a boss has to leave here.
  if (mStep[0] == EM035_THROWN_END) {
    KillSelf();
    return;
  }
  if (mStep[0] > EM035_THROWN_END) {
    KernelAssert(false, "false", kSource, 200);
    return;
  }
  auto* trail = static_cast<CAfterImage*>(mAfterImage.Get());
  if (trail == nullptr) mAfterImage.Clear();
  if (trail != nullptr && mStep[0] != EM035_THROWN_RETURNING) trail->Restart();
  switch (mStep[0]) {
    case EM035_THROWN_HOMING:
      Home();
      break;
    case EM035_THROWN_GRINDING:
      Grind();
      break;
    default:
      Return();
      break;
  }
  // A catch in Return sets EM035_THROWN_END: that frame requests no draw, and the next Move kills
  // the sword.
  if (mStep[0] != EM035_THROWN_END) Finish();
}

// Later tests overwrite earlier ones. A timeout sends the sword back, attack bit 0x40 in the same
// frame starts the grind instead, and body bit 0x1 sends it back even then.
void CEm035Shl00::Home() {
  // The bonus falls by 5 per call, whatever mSpeed is. Body bit 0x2 adds 100 after the target was
  // taken, so the next call aims 95 higher and the lift is gone after 20 calls.
  mHeightBonus = std::max(mHeightBonus - 5.0f, 0.0f);
  mTarget = TargetPoint();
  MoveConstSpeed(&mTarget, SHELL_MOVE_FLY, mSpeed);
  const int32_t homing = CheckHoming(&mTarget);
  if (homing == SHELL_HOMING_TIMED_OUT) {
    mStep[0] = EM035_THROWN_RETURNING;
  } else if (homing == SHELL_HOMING_REACHED) {
    mMove.homing = 0;
  }
  const uint32_t attack = HitWord(0);
  if ((attack & 0x40u) != 0) {
    StartGrinding();
  } else if ((attack & 0x30000u) != 0) {
    mStep[0] = EM035_THROWN_RETURNING;
    gMseGrm.PlayEnemySe3d(8, mPos, 35, 0);
  }
  const uint32_t body = HitWord(1);
  if ((body & 0x1u) != 0) {
    // Struck back: straight home, and the player's style is credited.
    mStep[0] = EM035_THROWN_RETURNING;
    CEffectBase::Create(3, 28, &mMatrix, 0x10);
    gMseGrm.PlayEnemySe3d(8, mPos, 35, 0);
    const SEm035Deflect& deflect = Em035Deflect();
    if (CPlayer* player = EmMainPlayer()) player->GetStylishCount()->AddHitPoint(deflect.key, deflect.decay, deflect.points);
  } else if ((body & 0x2u) != 0) {
    mHeightBonus += 100.0f;
    CEffectBase::Create(3, 4, &mMatrix, 0x10);
    gMseGrm.PlayEnemySe3d(6, mPos, 35, 0);
  }
  Em035SetSwordYaw(this, mMove.velocity.x, mMove.velocity.z);
}

// The angle is measured from +Z towards +X, and a zero vector gives 0. The cast through int32_t
// lets negative angles wrap into the upper half: -16384 becomes 49152.
void Em035SetSwordYaw(IActor* sword, float x, float z) {
  SetEnemyYaw(sword, static_cast<uint16_t>(static_cast<int32_t>(std::lround(std::atan2(x, z) * ENEMY_YAW16_PER_RAD))));
}

void CEm035Shl00::StartGrinding() {
  mStep[0] = EM035_THROWN_GRINDING;
  // Home clears this flag once the target is reached, so the grind has to set it again.
  mMove.homing = 1;
  mGrindTime = EM035_THROWN_GRIND;
  mRearmTime = EM035_THROWN_REARM;
  SetMoveParam(&kGrind);
}

void CEm035Shl00::Grind() {
  // The test is strictly below zero: from 10 with mSpeed 1, the tenth call leaves 0 and the
  // eleventh renews the attack. Only volume 0 is released and armed again; volume 1 stays as Setup
  // armed it.
  mRearmTime -= mSpeed;
  if (mRearmTime < 0.0f) {
    // A fresh hit every 10 frames.
    mRearmTime = EM035_THROWN_REARM;
    mCollision.Release(0);
    mCollision.SetAttackStatus(kAttackStatus);
    mCollision.NewAttackNo();
    Arm(0, -1, &mMatrix);
  }
  mGrindTime -= mSpeed;
  if (mGrindTime < 0.0f) {
    mStep[0] = EM035_THROWN_RETURNING;
    return;
  }
  mTarget = TargetPoint();
  MoveConstSpeed(&mTarget, SHELL_MOVE_FLY, mSpeed);
}

// Flies straight at the boss's body bone 3, or at the boss's position when that bone or its world
// matrix is not there. The goal is read anew on each call, so the sword follows a moving boss.
void CEm035Shl00::Return() {
  // The first return frame holds.
  if (mReturnFrames == 0) {
    mReturnFrames = 1;
    return;
  }
  CEm035* boss = mBoss.GetLinked();
  const int bones = boss->GetBodyBoneCount();
  const CBone* hand = bones > 3 ? boss->GetBodyBones()[3] : nullptr;
  const FVECTOR to = hand != nullptr && hand->mpWorld != nullptr
                         ? FVECTOR{hand->mpWorld->m[3][0], hand->mpWorld->m[3][1], hand->mpWorld->m[3][2], 1.0f}
                         : boss->mPos;
  const FVECTOR d{to.x - mPos.x, to.y - mPos.y, to.z - mPos.z, 0.0f};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Ending here also keeps the divisions below away from a zero length.
  if (length < EM035_THROWN_CATCH) {
    mStep[0] = EM035_THROWN_END;
    return;
  }
  // Finish aims the matrix along this vector, so the sword turns towards the boss. For d = (300,
  // 0, 400) the length is 500, and with mSpeed 1 the step is (12, 0, 16).
  mMove.velocity = d;
  mPos.x += d.x / length * kReturnSpeed * mSpeed;
  mPos.y += d.y / length * kReturnSpeed * mSpeed;
  mPos.z += d.z / length * kReturnSpeed * mSpeed;
}

void CEm035Shl00::Finish() {
  const uint16_t before = mSpin;
  // About a twelfth of a turn per step at mSpeed 1, wrapping at 65536. The sound plays when the
  // sign bit flips, twice a turn: from 0, step 7 reaches 38227 and step 13 wraps to 5457.
  mSpin = static_cast<uint16_t>(mSpin + static_cast<int32_t>(mSpeed * 5461.0f));
  if ((static_cast<int16_t>(before) < 0) != (static_cast<int16_t>(mSpin) < 0)) gMseGrm.PlayEnemySe3d(115, mPos, 35, 0);
  Em035AimMatrix(&mMatrix, mMove.velocity, mPos);
  Vu0RotMatrixY(&mMatrix, &mMatrix, static_cast<float>(mSpin) * (VU0_PI / 32768.0f));
  // Written again after the rotation, so the matrix sits at mPos whatever the turn did to this
  // row. The collision step comes after, because the volumes are armed on this matrix.
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}
