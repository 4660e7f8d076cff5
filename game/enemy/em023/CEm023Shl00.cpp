// The segmented boss's homing orb, and the arm joints of a segment that the boss's shells share.
#include "game/enemy/em023/CEm023Shl00.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Moves an orb from the first arm joint to the second, then sends it homing after the player until
// it bursts. Run steps mStep[1] through attach, hold, flight and, once struck, return; Hold
// launches the orb, and Fly steers it, reads its hits and ends it. Damage merely raises
// mReflected, and Fly later calls TurnBack, so velocity and volumes change at one point of the
// frame. Burst sets mStep[0] to 2, which makes the base class remove the orb on its next Move.
constexpr const char* kSource = "game/CEm023Shl00";
constexpr uint32_t kRateBit = 0x10;
constexpr int kLevels = EM023_SHELL_LEVELS;

// By level index (rows) and phase (columns).
constexpr float kHold[kLevels][3] = {{50, 50, 40}, {50, 50, 40}, {50, 50, 40}, {50, 50, 40},
                                     {30, 30, 30}, {30, 30, 30}, {10, 10, 10}};
// Extra hold time per body index, so that the orbs of successive segments leave one after another;
// segment 0 gets none.
constexpr float kStagger[kLevels][3] = {{25, 25, 25}, {25, 25, 30}, {25, 30, 30}, {25, 30, 35},
                                        {30, 30, 35}, {30, 35, 35}, {35, 35, 35}};
constexpr float kStruckAcceleration[3] = {1.0f, 1.2f, 1.5f};
constexpr float kStruckTopSpeed = 40.0f;
constexpr float kLifetime = 300.0f;
constexpr float kFloor = 50.0f;
// Steering stops once mTimer reaches this value; from then on the orb flies straight.
constexpr float kAccelerateFrames = 60.0f;

// The result flags the orb's attack sphere reports: a hit on the player's group, a scenery contact.
constexpr uint32_t kHitPlayer = 0x40;
constexpr uint32_t kHitScenery = 0x20000;

float Length(const FVECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

CEm023Shl00::CEm023Shl00() { mHumInterval = 20.0f; }

CEm023Shl00* CEm023Shl00::Create(int bodyIndex, int side, CEm023* owner, float acceleration, float topSpeed,
                                 float lifetime, int phase, int levelIndex) {
  auto* orb = CWork::Create<CEm023Shl00>(EM023_SHELL_WORK_LIST, 1);
  if (orb == nullptr) return nullptr;
  orb->mSide = side & 1;
  orb->mAcceleration = acceleration;
  orb->mTopSpeed = topSpeed;
  orb->mLifetime = lifetime;
  // The body index also serves as the serial segment, so the orb watches the pose of the segment
  // that carries it.
  orb->Bind(owner, bodyIndex, bodyIndex, phase, levelIndex);
  return orb;
}

const FMATRIX* CEm023Shl00::Joint(int which) const { return ArmJoint(Body(), mSide, which); }

void CEm023Shl00::Setup() {
  if (Owner() == nullptr) {
    KillSelf();
    return;
  }
  // The whole joint matrix is copied, rotation included; Hold and Fly afterwards write the
  // translation row.
  if (const FMATRIX* joint = Joint(0)) mMatrix = *joint;
  if (!MakeTrail(0, 445, &mMatrix, 1)) {
    KillSelf();
    return;
  }
  mLifetime = kLifetime;
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 50.0f});
  // The defence sphere has three times the radius of the attack sphere, so a blow can reach the
  // orb before the orb touches the striker.
  SetShape(1, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 150.0f});
  SetEntry(0, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0);
  SetEntry(1, COLLISION_ENTRY_DEFENCE, 1);
  FinishSetup();
  mReflected = 0;
  mHumTime = 0.0f;
  mHumInterval = 20.0f;
}

void CEm023Shl00::Run() {
  const CEm023Body* body = Body();
  if (OwnerLostOrDead() || body == nullptr || body->mOnPath == 0) {
    RequestKill();
    return;
  }
  UpdateSpeed();
  switch (mStep[1]) {
    case EM023_ORB_ATTACH:
      mTimer = 0.0f;
      // The joint may have moved since Setup, so the matrix is taken again before the hold begins.
      if (const FMATRIX* joint = Joint(0)) mMatrix = *joint;
      mStep[1] = EM023_ORB_HOLD;
      PlaySe(54);
      break;
    case EM023_ORB_HOLD:
      Hold();
      break;
    case EM023_ORB_FLIGHT:
      Fly(false);
      break;
    case EM023_ORB_RETURN:
      Fly(true);
      break;
    default:
      break;
  }
  // A burst ends the run in the next frame: the volumes still enter this frame's collisions,
  // the attack sphere at the burst's size.
  if (IsGone()) return;
  // The position is taken after the sub-step has moved the matrix, and before the collision
  // update, so both work with this frame's place.
  Vu0GetMatrixTrans(&mPos, &mMatrix);
  mHumTime -= mSpeed;
  if (mHumTime < 0.0f) {
    mHumTime = mHumInterval;
    PlaySe((gMtRandom.GetU32() & 1) != 0 ? 38 : 39, 1);
  }
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

void CEm023Shl00::Hold() {
  // The orb belongs to the pose it was created in; a new pose removes it without the burst effect.
  if (PoseChanged()) {
    KillSelf();
    return;
  }
  mTimer += mSpeed;
  const float hold = kHold[mLevel][mPhase];
  // The clamp parks the orb on the second joint while the stagger time is still running.
  const float t = std::min(mTimer / hold, 1.0f);
  const FMATRIX* a = Joint(0);
  const FMATRIX* b = Joint(1);
  if (a != nullptr && b != nullptr) {
    for (int i = 0; i < 3; ++i) mMatrix.m[3][i] = a->m[3][i] * (1.0f - t) + b->m[3][i] * t;
  }
  // At level 0 and phase 0, segment 3 waits 3 x 25 + 50 = 125 speed units before it launches.
  if (mTimer < static_cast<float>(mBodyIndex) * kStagger[mLevel][mPhase] + hold) return;
  mStep[1] = EM023_ORB_FLIGHT;
  mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  const CEm023Body* body = Body();
  if (body == nullptr || body->mHitPoint <= 0) {
    // A broken segment's orb never flies.
    CEffectBase::Create(3, 828, &mMatrix, kRateBit);
    mStep[0] = 2;
    return;
  }
  PlaySe(53);
  Launch(0, 0x20041);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  if (CEffectBase* flash = CEffectBase::Create(1, 1477, &identity, kRateBit)) flash->SetParent(nullptr, &mMatrix, 1);
  // The timer changes its meaning here: in flight it counts the acceleration time.
  mTimer = 0.0f;
}

// Status, mask and flags are set before the volumes are registered. Entry 0 goes first because Fly
// reads volume 0 as the attack sphere.
void CEm023Shl00::Launch(int status, uint32_t attribute) {
  mCollision.SetAttackStatus(status);
  mCollision.mHitMask = attribute;
  mCollision.mPushWeight = 0;
  mCollision.mSingleTarget = 1;
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
}

void CEm023Shl00::Fly(bool returning) {
  FVECTOR target{0.0f, 0.0f, 0.0f, 1.0f};
  if (returning) {
    if (const CEm023Body* body = Body()) target = body->mPos;
  } else if (const CPlayer* player = Em023Player()) {
    target = player->mPos;
    target.y += 150.0f;
  }
  const FVECTOR at{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  FVECTOR direction{target.x - at.x, target.y - at.y, target.z - at.z, 0.0f};
  const float distance = Length(direction);
  // When the orb sits exactly on its target the direction stays zero, which avoids dividing by
  // zero.
  if (distance > 0.0f) {
    for (int i = 0; i < 3; ++i) direction[i] /= distance;
  }
  const float before = Length(mVelocity);
  mTimer += mSpeed;
  if (mTimer < kAccelerateFrames) {
    for (int i = 0; i < 3; ++i) {
      // On the return the old velocity loses one percent per frame, so the kick away from the
      // striker fades while the pull toward the segment builds up.
      const float kept = returning ? mVelocity[i] * 0.99f : mVelocity[i];
      mVelocity[i] = kept + direction[i] * mAcceleration * mSpeed;
    }
  }
  const float after = Length(mVelocity);
  if (after > mTopSpeed) {
    // The cap also holds after steering has ended. In outward flight, speed lost by turning is put
    // back: velocity (10, 0) pulled by (-0.6, 0.8) gives (9.4, 0.8), length 9.43, and is scaled
    // back to 10.
    for (int i = 0; i < 3; ++i) mVelocity[i] *= mTopSpeed / after;
  } else if (!returning && after > 0.0f && after < before) {
    // Turning never slows the orb.
    for (int i = 0; i < 3; ++i) mVelocity[i] *= before / after;
  }
  for (int i = 0; i < 3; ++i) mMatrix.m[3][i] += mVelocity[i] * mSpeed;
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mVelocity.x, mVelocity.z)));
  // The clamp touches the height alone; the velocity keeps its downward part, so the orb skims
  // along at 50.
  mMatrix.m[3][1] = std::max(mMatrix.m[3][1], kFloor);
  const CCollision* attack = mCollision.GetVolume(0);
  const uint32_t result = attack != nullptr ? attack->mResult : 0;
  // Scenery ends both directions of flight, while the player's hit flag counts on the way out and
  // is ignored on the return.
  if ((result & kHitScenery) != 0 || (!returning && (result & kHitPlayer) != 0)) {
    Burst(827);
    return;
  }
  mLifetime -= mSpeed;
  if (mLifetime < 0.0f) {
    Burst(828);
    return;
  }
  // Checked last, so a hit or the end of the lifetime in the same frame wins over the reflection.
  if (!returning && mReflected != 0) TurnBack();
}

void CEm023Shl00::TurnBack() {
  // The orb bounces back at half speed: (0, 0, 30) becomes (0, 0, -15).
  for (int i = 0; i < 3; ++i) mVelocity[i] *= -0.5f;
  // The outward volumes must go before Launch registers new ones, or the orb would keep attacking
  // with its old mask.
  mCollision.ReleaseAll();
  Launch(5, 0x20100);
  mAcceleration = kStruckAcceleration[mPhase];
  mTopSpeed = kStruckTopSpeed;
  mStep[1] = EM023_ORB_RETURN;
  // Starting again from 0 gives the return its own 60 units of steering; the lifetime keeps
  // running from the outward flight.
  mTimer = 0.0f;
  PlaySe(55);
}

void CEm023Shl00::Burst(int effect) {
  CEffectBase::Create(3, effect, &mMatrix, kRateBit);
  // Byte 32 is the fifth float of record 0 (16 + 4 x 4), the attack sphere's radius, which grows
  // from 50 to 100.
  WriteF32LE(mShapes + 32, 100.0f);
  mStep[0] = 2;
  // The burst sounds from the actor position, where the orb ended the last frame.
  UtilPlayEnemySe(46, &mPos, EM023_ENEMY_ID, 0, 0);
}

void CEm023Shl00::Damage(const SAttackStatus*, IActor* attacker, const FVECTOR*) {
  // Only the defence sphere of a flying orb takes the blow, and only once.
  if (mReflected != 0 || mStep[1] != EM023_ORB_FLIGHT) return;
  // The step stays at flight until Fly runs, so this flag is what stops a second blow in between.
  mReflected = 1;
  if (attacker != nullptr) mId = attacker->mId;
  if (CPlayer* player = Em023Player()) {
    // The address of the status row is passed as a number.
    player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&kEm023AttackStatus[9]), 0.0f, 200.0f);
  }
}

void CEm023Shl00::OnKillRequest() {
  EndTrails();
  if (const CEm023* owner = Owner()) {
    KernelAssert(owner->mShlNum[EM023_LIST_SHL00] >= 0, "false", kSource, __LINE__);
  }
  mCollision.ReleaseAll();
}
