// The thrown sword and the thrown hook.
#include "game/chara/shell/CPl000ShlThrown.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CPlayer.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionScr.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Source labels for the assertions. The shared code picks one by weaponId, so a failed check tells
// which weapon it came from.
constexpr const char* kSource03 = "game/CPl000Shl03";
constexpr const char* kSource09 = "game/CPl000Shl09";
// Where the throw leaves the owner: left, up and forward of its position.
constexpr FVECTOR kStartOffset{-15.0f, 140.0f, 80.0f, 1.0f};
// Height above the owner's position that the return flight homes on.
constexpr float kReturnHeight = 120.0f;
// Steeper than 20 degrees: the normal's y below cos 20.
constexpr float kStickNormalY = 0.9397f;
// Degrees of spin in one frame at speed 1; each use scales it by mSpeed.
constexpr float kSpinPerFrame = 70.0f;
// The two bits of PL000_RESULT_CONTACT, tested apart: this one turns the weapon back, while
// kStickContact without it may leave the weapon stuck.
constexpr uint32_t kFlightContact = 0x10000;
constexpr uint32_t kStickContact = 0x20000;
// Taken out of the hit mask of the sword's flight and return volumes.
constexpr uint32_t kTouchMask = 0x4000;

// Both weapons run the same phase code. The record supplies their speeds, range, attack rows,
// effects and sounds, and its weaponId picks the branches where they differ.
constexpr SPl000ThrownKind kSword{0, 1.0f, 1.0f, 50.0f, 1.0f, 1.0f, 30.0f, 2000.0f, 22, 10, 0, 139};
constexpr SPl000ThrownKind kHook{9, 5.0f, 5.0f, 40.0f, 10.0f, 10.0f, 80.0f, 1500.0f, 60, 11, 9, 5};

// Takes off or adds whole turns until the angle lies in -180..180, both ends included: 250 becomes
// -110.
float WrapDegrees(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Null while the mediator or its collision game does not exist, so callers must test the result.
CCollisionScr* Scenery() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpCollisionGame != nullptr ? mediator->mpCollisionGame->GetScenery()
                                                                     : nullptr;
}

// A random integer in -15..14.
float Jitter() { return static_cast<float>(static_cast<int>(gMtRandom.GetU32() % 30) - 15); }

}  // namespace

// ---- The shared design ----

CNonPlayer* CPl000ShlThrown::CarriedEnemy() const {
  // mpCarried may outlive its enemy, so it is compared with the enemies now in the set and not
  // dereferenced itself. An enemy that is dead or asked to go counts as gone.
  if (mpCarried == nullptr) return nullptr;
  CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  if (sets == nullptr) return nullptr;
  for (CNonPlayer* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
    if (enemy != mpCarried) continue;
    const int32_t state = enemy->GetLifeState();
    return state == WORK_STATE_KILL_REQUESTED || state == WORK_STATE_DEAD ? nullptr : enemy;
  }
  return nullptr;
}

// A missing owner reads as state 0, which Move treats as the end of the throw. State 2 is the
// recall, tested by Fly, Carry and Stuck.
CPlayer* CPl000ShlThrown::OwnerState(int32_t* state) const {
  CPlayer* owner = GetPlayer();
  *state = owner != nullptr ? owner->GetWeaponState(mKindData.weaponId) : 0;
  return owner;
}

// Turns the start offset by mYaw about the vertical. At yaw 0 the point is 15 to the negative x
// side and 80 along z; at a quarter turn (0x4000) it is 80 along x and 15 along z. The height of
// 140 does not depend on the yaw.
FVECTOR CPl000ShlThrown::StartPoint(const CPlayer* owner) const {
  const float s = Vu0SinAngle16(mYaw);
  const float c = Vu0CosAngle16(mYaw);
  return FVECTOR{owner->mPos.x + kStartOffset.x * c + kStartOffset.z * s, owner->mPos.y + kStartOffset.y,
                 owner->mPos.z - kStartOffset.x * s + kStartOffset.z * c, 1.0f};
}

// Runs on the first Move. mStep[0] becomes 1 only when the owner and the kind's resources are
// there, and Move reads that as success. The order matters: the yaw gives the start point, the
// point gives the aim, and the aim gives the matrix that the volumes follow.
void CPl000ShlThrown::Setup() {
  CPlayer* owner = GetPlayer();
  if (owner == nullptr || !SetupKind()) {
    RequestKill();
    return;
  }
  mStep[0] = 1;
  mPhase = PHASE_FLY;
  mYaw = owner->mYaw;
  mPos = StartPoint(owner);
  AimForward(owner, mPos, mYaw, kAimDistance, true, true, mPos, &mDirection);
  mV = mKindData.startV;
  BuildFlightMatrix();
  RegisterFlight();
  mFlightTimer = kFlightTime;
  mLife = kLifeTime;
}

// Tells the owner the weapon is gone by setting state 3, unless the state is already 0. The effect
// and the volumes follow mMatrix, so they are let go here, before the shell itself goes.
void CPl000ShlThrown::OnKillRequest() {
  if (CPlayer* owner = GetPlayer(); owner != nullptr && owner->GetWeaponState(mKindData.weaponId) != 0) {
    owner->SetWeaponState(mKindData.weaponId, 3);
  }
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
}

// Puts the effect at mPos with no rotation, whatever way the weapon is turned.
void CPl000ShlThrown::ContactEffect() {
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at[3][0] = mPos.x;
  at[3][1] = mPos.y;
  at[3][2] = mPos.z;
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, mKindData.catchEffect, &at);
}

void CPl000ShlThrown::ContactSound() { PlaySound(mKindData.contactSound, mKindData.contactSoundSet, mPos); }

// Plays the effect on each hit but changes no phase: it sets mCaught or mCatchFailed, and the next
// Fly acts on them. The first enemy decides, since either flag blocks later ones. A target that is
// not a CNonPlayer leaves mpCarried null, and Carry then sends the weapon back.
void CPl000ShlThrown::AttackHit(const SAttackStatus*, IActor* target, const FVECTOR*) {
  ContactEffect();
  if (mPhase == PHASE_CARRY || target == nullptr || target->mKind != ACTOR_KIND_ENEMY) return;
  if (mKindData.weaponId == kSword.weaponId && mPhase == PHASE_RETURN) return;
  if (mCaught != 0 || mCatchFailed != 0) return;
  if (mKindData.weaponId == kSword.weaponId) ReleaseEffect(&mEffect);
  if (CanCarry(target)) {
    mCaught = 1;
    mpCarried = dynamic_cast<CNonPlayer*>(target);
    if (mKindData.weaponId == kHook.weaponId) ContactSound();
  } else {
    mCatchFailed = 1;
  }
}

// Builds the rotation from the flight direction and the world's up, then writes mPos as the
// translation. It starts from a unit matrix, so a spin from the frame before does not pile up.
void CPl000ShlThrown::BuildFlightMatrix() {
  FVECTOR axis = mDirection;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}

// One frame: owner check, first-frame setup, speed, effect, end conditions, then the current
// phase. A path that asks for removal returns before the draw request.
void CPl000ShlThrown::Move() {
  if (!KeepOwner()) return;
  if (mStep[0] == 0) {
    Setup();
    if (mStep[0] == 0 || GetLifeState() == WORK_STATE_KILL_REQUESTED) return;
    if (mKindData.weaponId != kHook.weaponId) return;  // the hook runs its first phase frame at once
  }
  // Comes before the timers and phases because they all count and move by mSpeed.
  UpdateSpeed();
  // The hook ends together with its effect; the sword merely forgets an effect that is over and
  // flies on.
  if (mKindData.weaponId == kHook.weaponId) {
    if (mEffect.IsOver()) {
      RequestKill();
      return;
    }
  } else if (mEffect.IsOver()) {
    mEffect.Clear();
  }
  // Drops a caught enemy that went away before the carry began. During the carry, Carry makes this
  // check itself and turns the weapon back.
  if (mpCarried != nullptr && CarriedEnemy() == nullptr && mPhase != PHASE_CARRY) mpCarried = nullptr;
  int32_t state = 0;
  if (OwnerState(&state) == nullptr || state == 0) {
    RequestKill();
    return;
  }
  // Limits the whole throw, the return included; no phase change refills it.
  mLife -= mSpeed;
  if (mLife < 0.0f) {
    RequestKill();
    return;
  }
  switch (mPhase) {
    case PHASE_FLY: Fly(); break;
    case PHASE_CARRY: Carry(); break;
    case PHASE_STUCK: Stuck(); break;
    case PHASE_RETURN: Return(); break;
    default: KernelAssert(false, "false", mKindData.weaponId == 0 ? kSource03 : kSource09, __LINE__); return;
  }
  CWorkTrans::RequestDraw(this);
}

// Reads the contacts of the last collision update before moving. A recall, a run-out timer or a
// failed catch comes before a successful catch, so a recall in the same frame wins.
void CPl000ShlThrown::Fly() {
  int32_t state = 0;
  CPlayer* owner = OwnerState(&state);
  mFlightTimer -= mSpeed;
  if (state == 2 || mFlightTimer < 0.0f || mCatchFailed != 0) {
    StartReturn();
    return;
  }
  if (mCaught != 0) {
    StartCarry();
    return;
  }
  bool handled = false;
  FlyContact(&handled);
  if (handled) return;
  // The cap bounds both mV and its square. With a cap of 50, an mV of 6 moves 36 a frame, while an
  // mV of 8 would give 64 and is cut to 50.
  mV = std::min(mV + mKindData.growth * mSpeed, mKindData.cap);
  const float step = std::min(mV * mV, mKindData.cap) * mSpeed;
  mPos.x += mDirection.x * step;
  mPos.y += mDirection.y * step;
  mPos.z += mDirection.z * step;
  // Measured in three dimensions from where the owner stands now, not from where the throw began.
  if (owner != nullptr && Distance(mPos, owner->mPos) > mKindData.range) {
    StartReturn();
    return;
  }
  // The spin comes first because the sword's matrix uses mRoll, and the volumes are updated last
  // so that they follow the new matrix.
  FlySpin();
  BuildFlightMatrix();
  mCollision.Update(0, mSpeed);
}

// Picks joint 2 or 3 of the enemy at random to hang on; the sword on an enemy with id 39 takes
// joint 2. The offset is in that joint's space: 60 along z with a small scatter in x and y.
// mFlightTimer is not refilled, so the carry uses what the flight left.
void CPl000ShlThrown::StartCarry() {
  mCaught = 0;
  mPhase = PHASE_CARRY;
  CNonPlayer* enemy = CarriedEnemy();
  mPart = (enemy != nullptr && enemy->mId == 39 && mKindData.weaponId == kSword.weaponId)
              ? 2
              : static_cast<uint8_t>(2 + gMtRandom.GetU32() % 2);
  mCarryOffset.x = Jitter();
  mCarryOffset.y = Jitter();
  mCarryOffset.z = 60.0f;
  mCarryOffset.w = 1.0f;
  StartCarryKind();
}

void CPl000ShlThrown::Carry() {
  int32_t state = 0;
  OwnerState(&state);
  mFlightTimer -= mSpeed;
  if (state == 2 || mFlightTimer < 0.0f) {
    // A recalled hook leaves through its blast, but one whose flight timer ran out returns without
    // it.
    if (mKindData.weaponId == kHook.weaponId && state == 2) {
      CarryKind();  // the hook's recall lets the enemy go with its blast
      return;
    }
    StartReturn();
    return;
  }
  if (mKindData.weaponId == kHook.weaponId) {
    mCarryTimer -= mSpeed;
    if (mCarryTimer < 0.0f) {
      CarryKind();
      return;
    }
  }
  // Asked again each frame, as CanCarry may depend on the enemy's own state and can change during
  // the carry.
  CNonPlayer* enemy = CarriedEnemy();
  if (enemy == nullptr || !CanCarry(enemy)) {
    mpCarried = nullptr;
    StartReturn();
    return;
  }
  // Starts at -1, so health that GetHp does not fill in counts as down. The sword then flies on to
  // a new target and the hook returns.
  float hp = -1.0f;
  enemy->GetHp(&hp);
  if (hp <= 0.0f) {
    OnCarriedDown();
    return;
  }
  CBone* part = enemy->GetJointWork(mPart);
  if (!KernelAssert(part != nullptr && part->mpWorld != nullptr, "false",
                    mKindData.weaponId == 0 ? kSource03 : kSource09, __LINE__)) {
    StartReturn();
    return;
  }
  // The offset's w of 1 makes the joint's translation count, which gives a world position.
  FVECTOR at{};
  Vu0ApplyMatrix(&at, part->mpWorld, &mCarryOffset);
  mPos = FVECTOR{at.x, at.y, at.z, 1.0f};
  // Takes over the joint's rotation, lets the kind turn it, and then writes mPos over the joint's
  // own translation.
  mMatrix = *part->mpWorld;
  CarryMatrixKind(&mMatrix);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
  // For the sword CarryKind is the step of each carry frame and needs the matrix finished above.
  // For the hook it ends the carry, so it is called only from the exits above.
  if (mKindData.weaponId == kSword.weaponId) CarryKind();
}

void CPl000ShlThrown::Stuck() {
  int32_t state = 0;
  OwnerState(&state);
  mFlightTimer -= mSpeed;
  StuckKind();
  // The sword stays until the recall or the end of the flight timer. FlyContact sets the hook's
  // mCarryTimer to 0, so the first frame here with any speed already sends it back.
  if (state == 2 || mFlightTimer < 0.0f || (mKindData.weaponId == kHook.weaponId && mCarryTimer < 0.0f)) {
    StartReturn();
    return;
  }
  BuildYawMatrix(mYaw);
}

// The common way into the return. Clearing mCatchFailed and mpCarried drops the old catch, and the
// kind then swaps its volumes. mFlightTimer plays no part from here on.
void CPl000ShlThrown::StartReturn() {
  mCatchFailed = 0;
  mPhase = PHASE_RETURN;
  mV = mKindData.returnV;
  mpCarried = nullptr;
  StartReturnKind();
}

// Homes on the owner by taking a new direction each frame. Contact results are not read, so
// scenery does not stop the weapon on its way back.
void CPl000ShlThrown::Return() {
  CPlayer* owner = GetPlayer();
  if (owner == nullptr) return;
  const FVECTOR target{owner->mPos.x, owner->mPos.y + kReturnHeight, owner->mPos.z, 1.0f};
  // Tested before the direction is taken, so the vector made unit length below is at least
  // kCatchDistance long.
  if (Distance(target, mPos) < kCatchDistance) {
    RequestKill();
    return;
  }
  const FVECTOR toTarget{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  Vu0UnitVector(&mDirection, &toTarget);
  mDirection.w = 0.0f;
  mV = std::min(mV + mKindData.returnGrowth * mSpeed, mKindData.returnCap);
  const float step = std::min(mV * mV, mKindData.returnCap) * mSpeed;
  mPos.x += mDirection.x * step;
  mPos.y += mDirection.y * step;
  mPos.z += mDirection.z * step;
  BuildFlightMatrix();
  // Must follow BuildFlightMatrix, because the sword's spin is multiplied onto the fresh matrix.
  ReturnSpin();
  mCollision.Update(0, mSpeed);
}

// ---- The sword ----

CPl000Shl03::CPl000Shl03() : CPl000ShlThrown(kSword) {}

// The yaw given here lasts until Setup, which puts the owner's yaw in its place. The matrix is
// kept as a pointer, not copied.
CWork* CPl000Shl03::Create(CPlayer* player, const FMATRIX* weaponWorld, int16_t yaw) {
  if (player == nullptr) return nullptr;
  CPl000Shl03* shell = CreateShell<CPl000Shl03>(player);
  if (shell == nullptr) return nullptr;
  shell->mpWeaponWorld = weaponWorld;
  shell->mYaw = yaw;
  return shell;
}

// Chunk 1 of the loaded weapon file is the model and chunk 0 its textures. Without a bound model
// it returns false, and Setup then ends the throw.
bool CPl000Shl03::SetupKind() {
  SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_WEAPON, 0);
  uint32_t texSize = 0;
  void* model = file != nullptr ? file->GetChunk(1) : nullptr;
  const void* textures = file != nullptr ? file->GetChunk(0, &texSize) : nullptr;
  mDraw.SetTexMode(1);
  mModelBound = KernelAssertMsg(model != nullptr && mDraw.SetModel(model, textures, texSize), "false",
                                "the thrown sword's model could not be bound", kSource03, __LINE__)
                    ? 1
                    : 0;
  if (mModelBound == 0) return false;
  WriteFlightVolumes();
  mVector[0] = FVECTOR{};
  return true;
}

// Lines up spheres of radius 40 along the local z axis at 90, 60, 30 and so on. With 30 between
// centres they overlap and leave no gap. Relaunch must write them again, because the carry
// overwrites entry 0 and shape 0.
void CPl000Shl03::WriteFlightVolumes() {
  for (int i = 0; i < kFlightVolumes; ++i) {
    Pl000WriteEntry(&mList[i * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0,
                    static_cast<uint16_t>(i));
    Pl000WriteSphere(&mShapes[i * COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 90.0f - 30.0f * static_cast<float>(i), 40.0f);
  }
}

// Hands over the table from the given row on, so attack status 0 means that row: for row 24 of a
// 30-row table, 6 rows are passed. When the owner has no such row, the volumes get no attack rows
// and no status is set.
void CPl000Shl03::InitVolumes(int row) {
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  const bool known = table != nullptr && row < rows;
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, known ? table + row : nullptr,
                  known ? rows - row : 0, this, nullptr);
  if (known) mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
}

void CPl000Shl03::RegisterFlight() {
  InitVolumes(mKindData.flightRow);
  const FMATRIX* follow[1] = {&mMatrix};
  for (int i = 0; i < kFlightVolumes; ++i) {
    if (CCollision* volume = mCollision.SetCollision(i, -1, follow, 1); volume != nullptr) {
      volume->mHitMask &= ~kTouchMask;
      volume->mSingleTarget = 1;
    }
  }
  ReleaseEffect(&mEffect);
  mEffect = AttachEffect(EFFECT_KIND_VALUE, 184, &mMatrix, EFFECT_LINK_WHOLE, false);
}

// The first volume with a contact decides, and the rest are not looked at.
void CPl000Shl03::FlyContact(bool* handled) {
  for (int i = 0; i < kFlightVolumes; ++i) {
    const uint32_t result = ResultOf(i);
    if ((result & (kFlightContact | kStickContact)) == 0) continue;
    *handled = true;
    ContactEffect();
    ContactSound();
    if ((result & kFlightContact) == 0) {
      // Looks ahead by three times mV squared, 75 units for an mV of 5, to find the surface and
      // its slope. A steep one holds the sword where it is; a flatter one, or none found, sends it
      // back.
      FVECTOR end{mPos.x + mDirection.x * 3.0f * mV * mV, mPos.y + mDirection.y * 3.0f * mV * mV,
                  mPos.z + mDirection.z * 3.0f * mV * mV, 1.0f};
      FVECTOR hit{};
      SCollisionPoly poly{};
      CCollisionScr* scenery = Scenery();
      // The line passes the polygons that the sword's own volumes pass, and no others, so that
      // it finds the surface the volumes met.
      const uint32_t ignore = kCollisionIgnoreBits[PL000_SHELL_GROUP];
      if (scenery != nullptr && scenery->CheckLine(&mPos, &end, &hit, &poly, ignore) &&
          poly.normal[1] < kStickNormalY) {
        mPhase = PHASE_STUCK;
        ReleaseEffect(&mEffect);
        mCollision.ReleaseAll();
        return;
      }
    }
    StartReturn();
    return;
  }
}

// Swaps the row of flight spheres for one sphere of radius 100 at the sword, with attack row 24.
// This reuses the buffers of the flight volumes.
void CPl000Shl03::StartCarryKind() {
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
  Pl000WriteEntry(mList, COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteSphere(mShapes, 0.0f, 0.0f, 0.0f, 100.0f);
  InitVolumes(24);
  mCollision.mSingleTarget = 1;
  mCarryRehit = 40.0f;
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, 3, follow, 1);
  mCollision.Update(0, mSpeed);
}

void CPl000Shl03::CarryKind() {
  mRoll = WrapDegrees(mRoll + kSpinPerFrame * mSpeed);
  // Hits the carried enemy again at intervals. At speed 1 the count goes from 40 to 0 in 40 frames
  // and falls below zero on the 41st. The new attack number is what lets the same body be hit once
  // more.
  mCarryRehit -= mSpeed;
  if (mCarryRehit >= 0.0f) return;
  mCarryRehit = 40.0f;
  mCollision.ReleaseAll();
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, 3, follow, 1);
  mCollision.Update(0, mSpeed);
}

// Half a turn about x, then the roll about z, with degrees turned into 16-bit angles: 90 becomes
// 16384.
void CPl000Shl03::CarryMatrixKind(FMATRIX* matrix) {
  Vu0RotMatrixXAngle16(matrix, 0x8000);
  Vu0RotMatrixZAngle16(matrix, static_cast<int32_t>(mRoll * 65536.0f / 360.0f));
}

void CPl000Shl03::OnCarriedDown() { Relaunch(); }

// Sends the sword off again from where its enemy fell, level, towards the owner's lock-on target
// or else straight away from the main player. The flight timer and life run on from their old
// values, so repeated relaunches cannot prolong the throw.
void CPl000Shl03::Relaunch() {
  CPlayer* owner = GetPlayer();
  mpCarried = nullptr;
  mPhase = PHASE_FLY;
  FVECTOR target{};
  int16_t yaw = mYaw;
  if (owner != nullptr && owner->GetLockOnPos(&target)) {
    yaw = static_cast<int16_t>(Vu0Atan2Angle16(target.x - mPos.x, target.z - mPos.z));
  } else if (CPlayer* main = MainPlayer(); main != nullptr) {
    yaw = static_cast<int16_t>(Vu0Atan2Angle16(mPos.x - main->mPos.x, mPos.z - main->mPos.z));
  }
  mYaw = yaw;
  mDirection = FVECTOR{Vu0SinAngle16(yaw), 0.0f, Vu0CosAngle16(yaw), 0.0f};
  mV = mKindData.startV;
  BuildFlightMatrix();
  mCollision.ReleaseAll();
  WriteFlightVolumes();
  mVector[0] = FVECTOR{};
  mRoll = 0.0f;
  RegisterFlight();
}

// The way back uses one sphere of radius 100 with attack row 23, and effect 195 takes the place of
// the flight effect.
void CPl000Shl03::StartReturnKind() {
  mCollision.ReleaseAll();
  Pl000WriteEntry(mList, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteSphere(mShapes, 0.0f, 0.0f, 0.0f, 100.0f);
  InitVolumes(23);
  const FMATRIX* follow[1] = {&mMatrix};
  if (CCollision* volume = mCollision.SetCollision(0, -1, follow, 1); volume != nullptr) {
    volume->mHitMask &= ~kTouchMask;
  }
  ReleaseEffect(&mEffect);
  mEffect = AttachEffect(EFFECT_KIND_VALUE, 195, &mMatrix, EFFECT_LINK_WHOLE, false);
}

void CPl000Shl03::FlySpin() { mRoll = WrapDegrees(mRoll + kSpinPerFrame * mSpeed); }

void CPl000Shl03::BuildFlightMatrix() {
  CPl000ShlThrown::BuildFlightMatrix();
  // The roll belongs to the flight alone; on the return ReturnSpin turns the sword about another
  // axis.
  if (mPhase == PHASE_FLY) Vu0RotMatrixZAngle16(&mMatrix, static_cast<int32_t>(mRoll * 65536.0f / 360.0f));
}

void CPl000Shl03::ReturnSpin() {
  // Plays the sound once a turn, when the angle passes -180. From 0 at speed 1 it goes -70, -140,
  // -210, so the third frame wraps to 150 and sounds.
  mSpin -= kSpinPerFrame * mSpeed;
  if (mSpin < -180.0f) {
    mSpin = WrapDegrees(mSpin);
    PlaySound(17, 0, mPos);
  }
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  Vu0RotMatrixY(&turn, &turn, mSpin * VU0_PI / 180.0f);
  FMATRIX spun;
  Vu0MulMatrix(&spun, &mMatrix, &turn);
  // Copies back the rotation alone, so the translation set from mPos stays as it was.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) mMatrix[r][c] = spun[r][c];
  }
}

void CPl000Shl03::Draw() {
  if (mModelBound != 0) mDraw.Draw(&mMatrix);
}

// The model stays bound until here; the kill request lets go of just the effect and the volumes.
void CPl000Shl03::OnExit() { mDraw.Release(); }

// ---- The hook ----

CPl000Shl09::CPl000Shl09() : CPl000ShlThrown(kHook) {}

CWork* CPl000Shl09::Create(CPlayer* player, const FMATRIX* bone, int16_t yaw) {
  if (player == nullptr) return nullptr;
  CPl000Shl09* shell = CreateShell<CPl000Shl09>(player);
  if (shell == nullptr) return nullptr;
  shell->mpBone = bone;
  shell->mYaw = yaw;
  shell->mYawCopy = yaw;
  return shell;
}

// Makes the effect first, since the hook cannot run without it: a failure returns false and Setup
// ends the throw. The flight has a small contact sphere of radius 10 inside an attack sphere of
// 30. The blast keeps its own tables, so Release need not rewrite these.
bool CPl000Shl09::SetupKind() {
  CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_VALUE, 551, nullptr, 0x40);
  if (!KernelAssertMsg(effect != nullptr, "false", "the hook's effect could not be made", kSource09, __LINE__)) {
    return false;
  }
  effect->mpParentMatrix = &mMatrix;
  effect->mLinkMode = EFFECT_LINK_WHOLE;
  mEffect = effect;
  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 1);
  Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 0.0f, 10.0f);
  Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 30.0f);
  Pl000WriteEntry(mBlastList, COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteSphere(mBlastShape, 0.0f, 0.0f, 80.0f, 100.0f);
  return true;
}

void CPl000Shl09::RegisterFlight() {
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  const int row = mKindData.flightRow;
  const bool known = table != nullptr && row < rows;
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, known ? table + row : nullptr,
                  known ? rows - row : 0, this, nullptr);
  if (known) mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
}

// Reads the contact volume, entry 0, alone. With both bits set the return wins over sticking.
// Unlike the sword, the hook sticks without a slope test.
void CPl000Shl09::FlyContact(bool* handled) {
  const uint32_t result = ResultOf(0);
  if ((result & kFlightContact) != 0) {
    *handled = true;
    ContactSound();
    StartReturn();
  } else if ((result & kStickContact) != 0) {
    *handled = true;
    mPhase = PHASE_STUCK;
    mCarryTimer = 0.0f;
    ContactEffect();
    ContactSound();
  }
}

// Carry counts this down by mSpeed and calls CarryKind once it is below zero.
void CPl000Shl09::StartCarryKind() { mCarryTimer = 30.0f; }

// Reached on the recall or the carry's time limit: the enemy is let go with the blast.
void CPl000Shl09::CarryKind() { Release(); }

void CPl000Shl09::OnCarriedDown() { StartReturn(); }

void CPl000Shl09::StuckKind() { mCarryTimer -= mSpeed; }

// A plain return has no volumes, so the hook hits nothing on the way back; only Release gives it
// one.
void CPl000Shl09::StartReturnKind() {
  mCollision.ReleaseAll();
}

// Sets the return up by hand, because StartReturn would go through StartReturnKind and replace mV
// with the record's value. The volumes are released before the blast's are set up.
void CPl000Shl09::Release() {
  // One unit short of half a turn, wrapped to 16 bits: 10000 becomes -22767. The blast sphere, 80
  // along local z, therefore starts on the side facing back.
  mYaw = static_cast<int16_t>(mYaw - 32767);
  mPhase = PHASE_RETURN;
  mV = 10.0f;
  mpCarried = nullptr;
  mCatchFailed = 0;
  mCollision.ReleaseAll();
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  constexpr int kBlastRow = 61;
  const bool known = table != nullptr && kBlastRow < rows;
  mCollision.Init(mBlastList, sizeof(mBlastList), mBlastShape, sizeof(mBlastShape), PL000_SHELL_GROUP,
                  known ? table + kBlastRow : nullptr, known ? rows - kBlastRow : 0, this, nullptr);
  if (known) mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  // Must come before the volume is set, so that the blast starts from the turned matrix. From the
  // next frame Return rebuilds that matrix along the way home.
  BuildYawMatrix(mYaw);
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, 5, follow, 1);
}
