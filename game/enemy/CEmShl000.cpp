// The archer's arrow: nocked, flying (flat and homing, or lobbed), deflected.
#include "game/enemy/CEmShl000.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Carries one arrow from the bow to its end. Move sets it up once, then runs it by mStep[1]:
// nocked, flying or deflected. While nocked, PostMove copies place, direction and length from the
// owner's joints, and CheckLaunch watches the bow table for the release. Launch then fixes the
// path and registers the collision volumes, after which Fly moves mTipPos each frame and RunFlying
// acts on the hit results. mMove.velocity, mTipPos and mScale are the shared state from which
// UpdateMatrix builds the matrix for the trail and the volumes.
constexpr const char* kSource = "game/CEmShl000";
constexpr int kEnemyKind = 13;
constexpr int kCollisionGroup = 3;  // enemy projectiles
constexpr uint32_t kTrailRate = 16;

// The two sets differ in a single number, 512 against 3641; Setup chooses between them by
// mRedMode.
constexpr SEmArrowParam kNormalParam{35.0f, 0.2f, -0.1f, 65.0f, 300, 0, 512, 300.0f, 240.0f};
constexpr SEmArrowParam kRedParam{35.0f, 0.2f, -0.1f, 65.0f, 300, 0, 3641, 300.0f, 240.0f};

// What the player is told of an arrow's hit, by whether its head met his body (result bit 1) or
// only his attack (bit 0): no reaction of his own, the arrow does its damage through its volume.
constexpr SAttackStatus NoPlayerReaction() {
  SAttackStatus status{};
  status.playerReaction = 255;
  return status;
}
constexpr SAttackStatus kStruckFeedback = NoPlayerReaction();
constexpr SAttackStatus kOtherFeedback = NoPlayerReaction();

// The collision list: the tip meets the scenery, the body can be deflected, the head strikes.
constexpr uint8_t kCollisionList[EM_ARROW_COLLISIONS * COLLISION_ENTRY_BYTES] = {
    1, 0, 0, 0,  //
    4, 0, 1, 0,  //
    2, 0, 2, 0,
};

// Three sphere records: centre (0, 0, z, 1) and radius.
std::array<uint8_t, EM_ARROW_COLLISIONS * COLLISION_SHAPE_BYTES> MakeShapes() {
  // The records start zeroed, and just the kind at byte 0, the centre at 16 to 31 and the radius
  // at 32 are written.
  std::array<uint8_t, EM_ARROW_COLLISIONS * COLLISION_SHAPE_BYTES> bytes{};
  const float z[EM_ARROW_COLLISIONS] = {-0.5f, -0.5f, 0.5f};
  const float radius[EM_ARROW_COLLISIONS] = {10.0f, 10.0f, 50.0f};
  for (int i = 0; i < EM_ARROW_COLLISIONS; ++i) {
    uint8_t* record = &bytes[i * COLLISION_SHAPE_BYTES];
    record[0] = COLLISION_KIND_SPHERE;
    WriteF32LE(record + 16, 0.0f);
    WriteF32LE(record + 20, 0.0f);
    WriteF32LE(record + 24, z[i]);
    WriteF32LE(record + 28, 1.0f);
    WriteF32LE(record + 32, radius[i]);
  }
  return bytes;
}
const std::array<uint8_t, EM_ARROW_COLLISIONS * COLLISION_SHAPE_BYTES> kCollisionShapes = MakeShapes();

// The world position of the player's first bone of the current form, else his position.
bool PlayerAimPoint(FVECTOR* out) {
  // Returns false without a player and leaves the output untouched, so callers must test the
  // result before they use the point.
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return false;
  *out = player->mPos;
  const int top = player->GetBoneTop();
  if (top >= 0 && top < PL_BONE_TABLE && player->mpBone[top] != nullptr && player->mpBone[top]->mpWorld != nullptr) {
    const FMATRIX& world = *player->mpBone[top]->mpWorld;
    *out = FVECTOR{world[3][0], world[3][1], world[3][2], 1.0f};
  }
  return true;
}

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m[3][0], m[3][1], m[3][2], 1.0f}; }

}  // namespace

float gEmArrowLobOffsets[EM_ARROW_LOB_OFFSETS] = {200, 150, 100, -100, -150, -200, 200,
                                                 150, 100, -100, -150, -200, 0};

// Fills what both ways of creation share. mSpread is left to the caller, which must set it before
// the arrow runs, as it decides whether the bow's joints are followed.
CEmShl000* CEmShl000::Make(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA, int jointB,
                           uint8_t redMode) {
  CEmShl000* arrow = CWork::Create<CEmShl000>(EM_ARROW_WORK_LIST, -1);
  if (arrow == nullptr) return nullptr;
  arrow->mOwnerActor = owner;
  arrow->mModel = model;
  arrow->mpBowTable = bowTable;
  arrow->mJointA = jointA;
  arrow->mJointB = jointB;
  arrow->mRedMode = redMode;
  arrow->mOwner = 255;
  arrow->mKind = ACTOR_KIND_ENEMY;
  arrow->mId = 0;
  arrow->mClass = 0;
  return arrow;
}

// Spread 0 marks an arrow that stays on the bow's joints until the bow table releases it.
CEmShl000* CEmShl000::Create(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA, int jointB,
                             void* /*owner2*/, uint8_t redMode) {
  CEmShl000* arrow = Make(owner, model, bowTable, jointA, jointB, redMode);
  if (arrow == nullptr) return nullptr;
  arrow->mSpread = 0;
  return arrow;
}

// The matrix is read just here: its third row gives the direction, its translation the tip, and
// the length becomes the z scale. A spread other than 0 makes CheckLaunch launch without waiting
// for the release trigger.
CEmShl000* CEmShl000::CreateAimed(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA,
                                  int jointB, uint8_t spread, const FMATRIX* matrix, float length, uint8_t redMode) {
  CEmShl000* arrow = Make(owner, model, bowTable, jointA, jointB, redMode);
  if (arrow == nullptr) return nullptr;
  arrow->mSpread = spread;
  arrow->mMove.velocity = FVECTOR{(*matrix)[2][0], (*matrix)[2][1], (*matrix)[2][2], (*matrix)[2][3]};
  arrow->mTipPos = Translation(*matrix);
  arrow->mScale = FVECTOR{1.0f, 1.0f, length, 1.0f};
  return arrow;
}

CEmShl000::~CEmShl000() = default;

// Gives null when the owner is gone or does not have this interface, so each use needs a test.
IEmArrowOwner* CEmShl000::OwnerFace() const { return dynamic_cast<IEmArrowOwner*>(Owner()); }

// Called for a hit on scenery or on the player, but not when the arrow is deflected or its time
// runs out.
void CEmShl000::NoteLanded() {
  if (IEmArrowOwner* face = OwnerFace(); face != nullptr) face->SetArrowLanded();
}

void CEmShl000::PlaySound(int number, const FVECTOR& position) { gMseGrm.PlayEnemySe3d(number, position, kEnemyKind, 0); }

// The trail holds a pointer to this arrow's matrix, so it is ended along with the arrow.
void CEmShl000::OnKillRequest() {
  mTrail.Kill();
}

// Runs as step 0 and moves on to the nocked state at its end. If the model cannot be set, the
// arrow asks to be killed and the step does not advance.
void CEmShl000::Setup() {
  const SEmArrowParam& param = mRedMode != 0 ? kRedParam : kNormalParam;
  // This speed is provisional: Launch replaces it with the lob or the flat speed.
  mMove.speed = param.speed;
  mMove.homingTime = static_cast<float>(param.life);
  mMove.homingInterval = mMove.homingTimer = static_cast<float>(param.homingInterval);
  mMove.maxTurn = static_cast<int16_t>(param.maxTurn);
  mMove.reach = param.reach;
  mMove.homing = 1;
  mLift = param.lift;
  mLiftChange = param.liftChange;
  mMaxSpeed = param.maxSpeed;
  mFlightFrames = param.flightFrames;
  mWhooshDone = 0;
  if (!mDraw.SetModel(mModel.model, mModel.textures, mModel.texturesSize)) {
    RequestKill();
    return;
  }
  CEffectBase* trail = CEffectBase::Create(3, mRedMode != 0 ? 861 : 294, nullptr, kTrailRate);
  if (trail != nullptr) {
    trail->mpParentMatrix = &mMatrix;
    trail->mLinkMode = 3;
    trail->mEndFlag = 1;
  }
  mTrail = trail;
  KernelAssert(EM_ARROW_RED_FADE_FRAMES > 0.0f, "Em013RedArrowFadeFrame > 0.0f", kSource, 239);
  // The frame count is a divisor in the fade of red mode 1; red mode 2 passes a rate of 1 instead.
  if (mRedMode == 1) mDraw.GetModel()->StartColorFadeIn(EM_ARROW_RED, 1.0f / EM_ARROW_RED_FADE_FRAMES);
  else if (mRedMode == 2) mDraw.GetModel()->StartColorFadeIn(EM_ARROW_RED, 1.0f);
  mStep[0] = 1;
  mStep[1] = EM_ARROW_NOCKED;
}

void CEmShl000::Move() {
  // A vanished owner is dropped before anything below asks for it.
  mOwnerActor.DropGone();
  UpdateSpeed();
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1: Run(); break;
    case 2: KillSelf(); break;
    default: KernelAssert(false, "false", kSource, 174); break;
  }
}

void CEmShl000::Run() {
  // The time also runs while the arrow is nocked. It is tested before it is reduced: from 1 at
  // speed 1 it goes to 0, then -1, and the next frame sets step 2, so KillSelf follows a frame
  // later.
  if (mFlightFrames < 0.0f) {
    mStep[0] = 2;
  } else {
    mFlightFrames -= mSpeed;
    switch (mStep[1]) {
      case EM_ARROW_NOCKED:
        // Launch reads the owner's position without a test of its own and relies on this one.
        if (Owner() == nullptr) {
          RequestKill();
        } else if (mpBowTable != nullptr && mpBowTable->GetTrigger(0, 0) == 1 && CheckLaunch()) {
          CWorkTrans::RequestDraw(this);
        } else {
          RequestKill();
        }
        break;
      case EM_ARROW_FLYING: RunFlying(); break;
      case EM_ARROW_DEFLECTED:
        if (mFlightFrames > 0.0f) {
          // An alpha below one step goes straight to 0. The next test catches a speed above 1
          // taking it below 0, which must not reach the cast to uint8_t.
          mAlpha = mAlpha < EM_ARROW_FADE_STEP ? 0.0f : mAlpha - EM_ARROW_FADE_STEP * mSpeed;
          if (mAlpha < 0.0f) mAlpha = 0.0f;
          CModel* model = mDraw.GetModel();
          for (int part = 0; part < model->GetPartNum(); ++part) {
            model->SetPartAlpha(part, static_cast<uint8_t>(mAlpha), 1);
          }
          CWorkTrans::RequestDraw(this);
        }
        break;
      default: break;
    }
  }
  if (mRedMode != 0) mDraw.GetModel()->UpdateColorFade();
}

// Handles at most one outcome a frame, in the order scenery, deflection, strike; an arrow that
// touches both a wall and the player counts as stopped by the wall. Movement comes last and only
// when nothing was met.
void CEmShl000::RunFlying() {
  if (mWhooshDone == 0) {
    CPlayer* player = EmMainPlayer();
    // Measured from the tip, and played once in a flight because of mWhooshDone.
    if (player != nullptr && Vu0Distance(&player->mPos, &mTipPos) < EM_ARROW_WHOOSH_RANGE) {
      PlaySound(44, mPos);
      mWhooshDone = 1;
    }
  }
  // The result bits of the three volumes in the last resolved frame.
  uint32_t results[EM_ARROW_COLLISIONS] = {};
  // Several slots may carry the same volume number, so their result bits are joined rather than
  // overwritten.
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    const CCollision* volume = mCollision.GetVolume(slot);
    const int16_t n = mCollision.GetNumber(slot);
    if (volume != nullptr && n >= 0 && n < EM_ARROW_COLLISIONS) results[n] |= volume->mResult;
  }
  if ((results[0] & 0x40) != 0) {
    NoteLanded();
    CEffectBase::CreateLink(3, 5, &mMatrix, 3, kTrailRate);
    PlaySound(34, mTipPos);
    mStep[0] = 2;
  } else if ((results[1] & 0x30000) != 0) {
    CEffectBase::CreateLink(3, mRedMode != 0 ? 862 : 55, &mMatrix, 3, kTrailRate);
    // Replaces the remaining flight time, so Run's own countdown ends the fading arrow.
    mFlightFrames = EM_ARROW_DEFLECT_FRAMES;
    PlaySound(34, mTipPos);
    mStep[1] = EM_ARROW_DEFLECTED;
    mTrail.Kill();
    mAlpha = EM_ARROW_DEFLECT_ALPHA;
    mDraw.GetModel()->SetAlpha(static_cast<int>(EM_ARROW_DEFLECT_ALPHA), 1);
  } else if ((results[2] & 0x3) != 0) {
    NoteLanded();
    CEffectBase* hit = CEffectBase::CreateLink(3, 82, &mMatrix, 3, kTrailRate);
    if (hit != nullptr && mRedMode != 0) {
      hit->mOverrideMode = 2;
      hit->mOverrideColour[0] = 255;
      hit->mOverrideColour[1] = hit->mOverrideColour[2] = 0;
    }
    PlaySound(35, mTipPos);
    // Without a player there is no one to tell; the arrow is spent all the same.
    if (CPlayer* player = EmMainPlayer(); KernelAssert(player != nullptr, "pPlayer", kSource, 419)) {
      player->HitFeedback((results[2] & 0x2) != 0 ? &kStruckFeedback : &kOtherFeedback, 0.0f, 1.0f, 1.0f, 0);
    }
    // Step 2 leaves the removal to the next Move; no draw is requested on this path.
    mStep[0] = 2;
  } else {
    Fly();
    CWorkTrans::RequestDraw(this);
  }
}

// Returns false only when Launch could not register every volume, and Run then kills the arrow.
// Before the release it just refreshes the matrix. Launch must come before Fly, which needs the
// scaled velocity, the length limit and the volumes.
bool CEmShl000::CheckLaunch() {
  if (mpBowTable->GetTrigger(0, 1) != 2 && mSpread == 0) {
    UpdateMatrix();
    return true;
  }
  if (!Launch()) return false;
  Fly();
  IEmArrowOwner* face = OwnerFace();
  if (const FMATRIX* joint = face != nullptr ? face->GetArrowJoint(mJointA) : nullptr; joint != nullptr) {
    FMATRIX flash = *joint;
    if (mJointA == 31) {
      // Turned half round about the vertical through the joint.
      flash[3][0] = flash[3][1] = flash[3][2] = 0.0f;
      // The translation is zero during the turn, since otherwise the joint's position would swing
      // round the world origin; it is put back afterwards.
      Vu0RotMatrixY(&flash, &flash, VU0_PI);
      flash[3][0] = (*joint)[3][0];
      flash[3][1] = (*joint)[3][1];
      flash[3][2] = (*joint)[3][2];
    }
    CEffectBase::CreateLink(3, mRedMode != 0 ? 911 : 167, &flash, 3, kTrailRate);
  }
  mStep[1] = EM_ARROW_FLYING;
  return true;
}

// Turns the aimed direction into a velocity, choosing a lob for steep aim and a flat shot
// otherwise, then sets up the collision. Returns false if any volume is refused.
bool CEmShl000::Launch() {
  mPos = Owner()->mPos;
  // The limit comes from the length on the bow, so it must be taken before Fly starts to stretch
  // the arrow.
  mMaxLength = EM_ARROW_MAX_LENGTH_RATE * mScale.z;
  FVECTOR& velocity = mMove.velocity;
  Vu0UnitVector(&velocity, &velocity);

  // With a unit direction of (0.6, 0.8, 0) this is 0.6, so a lob covers the ground at 0.6 of its
  // speed. The minimum tested below also keeps the later division by it away from zero.
  const float across = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
  // For a unit direction the flatness (the cosine to the ground) is its length across.
  mLob = across <= EM_ARROW_FLATNESS ? 1 : 0;
  FVECTOR playerPos{};
  CPlayer* player = EmMainPlayer();
  if (player != nullptr) playerPos = player->mPos;
  // A lob needs somewhere to land and speed across the ground to get there.
  if (mLob == 1 && (player == nullptr || across * EM_ARROW_LOB_SPEED < EM_ARROW_MIN_LOB_SPEED)) mLob = 0;

  if (mLob == 1) {
    mMove.speed = EM_ARROW_LOB_SPEED;
    for (int i = 0; i < 4; ++i) velocity[i] *= EM_ARROW_LOB_SPEED;
    switch (mSpread) {
      case 0: {
        // The mask leaves 0, 4, 8 or 12, which pick the offsets 200, -150, 100 and 0 from the
        // table. A red arrow takes index 12, the player's own position.
        const uint32_t draw = gMtRandom.GetU32() & 0xC;
        mAimIndex = mRedMode != 0 ? 12 : static_cast<int32_t>(draw);
        break;
      }
      case 1: mAimIndex = 0; break;
      case 2: mAimIndex = 12; break;
      default: mAimIndex = 5; break;
    }
    // Builds a frame at the player whose axis points back towards the arrow, so that the chosen
    // offset moves the landing point along the line of fire.
    FVECTOR back{mTipPos.x - playerPos.x, mTipPos.y - playerPos.y, mTipPos.z - playerPos.z, 0.0f};
    FVECTOR up{0.0f, 1.0f, 0.0f, 1.0f};
    Vu0UnitMatrix(&mAimMatrix);
    Vu0AxisMatrixZY(&mAimMatrix, &back, &up);
    mAimMatrix[3][0] = playerPos.x;
    mAimMatrix[3][1] = playerPos.y;
    mAimMatrix[3][2] = playerPos.z;
    mAimMatrix[3][3] = 1.0f;
    const FVECTOR offset{0.0f, 0.0f, gEmArrowLobOffsets[mAimIndex], 1.0f};
    FVECTOR landing;
    Vu0ApplyMatrix(&landing, &mAimMatrix, &offset);
    const float dx = landing.x - mTipPos.x;
    const float dz = landing.z - mTipPos.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Flight time is ground distance over ground speed. Gravity then solves height = vy * t + g *
    // t * t / 2: from y 100 to 0 with vy 10 and t 20 it is (-100 - 200) * 2 / 400 = -1.5.
    const float t = distance / (across * EM_ARROW_LOB_SPEED);
    mMove.gravity = t > 0.0f ? (landing.y - mTipPos.y - t * velocity.y) * 2.0f / (t * t) : 0.0f;
    // A landing point above the straight path would need an upward pull; the arrow then flies
    // straight instead.
    if (mMove.gravity > 0.0f) mMove.gravity = 0.0f;
  } else {
    mMove.speed = EM_ARROW_FLAT_SPEED;
    for (int i = 0; i < 4; ++i) velocity[i] *= EM_ARROW_FLAT_SPEED;
    // The kick is added after scaling, so it is in units of speed. Spread 1 goes towards positive
    // x and spread 3 towards negative x; other spreads stay on their line.
    if (mSpread == 1) velocity.x += EM_ARROW_SIDE_KICK + gMtRandom.GetFloat();
    else if (mSpread == 3) velocity.x -= EM_ARROW_SIDE_KICK - gMtRandom.GetFloat();
  }

  int attackCount = 0;
  const SAttackStatus* attackTable = nullptr;
  // Without the owner's interface the collision gets a null table and a count of 0.
  if (IEmArrowOwner* face = OwnerFace(); face != nullptr) attackTable = face->GetArrowAttackTable(&attackCount);
  mCollision.Init(kCollisionList, sizeof(kCollisionList), kCollisionShapes.data(),
                  static_cast<uint32_t>(kCollisionShapes.size()), kCollisionGroup, attackTable, attackCount, this,
                  nullptr);
  mCollision.mHitMask = EM_ARROW_HIT_MASK;
  // Red arrows use entry 1 of the owner's table and the others entry 0.
  mCollision.SetAttackStatus(mRedMode != 0 ? 1 : 0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  bool all = true;
  // The call stands before the && so that the remaining volumes are still set after one has
  // failed.
  for (int n = 0; n < EM_ARROW_COLLISIONS; ++n) all = mCollision.SetCollision(n, -1, follow, 1) != nullptr && all;
  return all;
}

// Stretches, steers and moves the arrow by one step, then rebuilds the matrix before the collision
// update, because the volumes follow that matrix.
void CEmShl000::Fly() {
  const float step = mSpeed;
  mScale.z = std::min(mScale.z + EM_ARROW_LENGTH_GROWTH * step, mMaxLength);
  FVECTOR& velocity = mMove.velocity;
  FVECTOR target{};
  const bool hasTarget = PlayerAimPoint(&target);
  if (mLob == 1) {
    // Only a red lob is steered while it flies; a normal one keeps to the curve Launch worked out.
    if (mRedMode != 0 && hasTarget) mMove.MoveAccel(&mTipPos, &target, 0, step);
    for (int i = 0; i < 3; ++i) mTipPos[i] += velocity[i] * step;
    // Gravity changes the velocity after the move, so it first shows in the next step.
    velocity.y += mMove.gravity * step;
  } else {
    mMove.acceleration = FVECTOR{0.0f, mLift, 0.0f, 0.0f};
    if (hasTarget) {
      mMove.MoveAccel(&mTipPos, &target, SHELL_MOVE_VELOCITY, step);
    } else {
      for (int i = 0; i < 3; ++i) velocity[i] += mMove.acceleration[i];
    }
    // Caps the speed but keeps the direction: at 80 with a limit of 60, each component is
    // multiplied by 0.75.
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    if (speed > mMaxSpeed) {
      for (int i = 0; i < 3; ++i) velocity[i] *= mMaxSpeed / speed;
    }
    for (int i = 0; i < 3; ++i) mTipPos[i] += velocity[i] * step;
    // The lift changes after it has been used, so the first step flies with the value from Setup.
    mLift += mLiftChange * step;
  }
  // A full turn is 65536 units and 0 faces along z. Flight along positive x gives a quarter turn,
  // 16384; along negative x the sum is -16383, which the cast to uint16_t wraps to 49153.
  const int yaw = static_cast<int>(std::atan2(velocity.x, velocity.z) * 65536.0f / VU0_TWO_PI + 0.5f);
  SetEnemyYaw(this, static_cast<uint16_t>(yaw));
  UpdateMatrix();
  mCollision.Update(0, step);
}

// Keeps a nocked arrow on the bow and rebuilds the matrix in every state. Flying and deflected
// arrows keep the velocity and tip they have.
void CEmShl000::PostMove() {
  switch (mStep[1]) {
    case EM_ARROW_NOCKED:
      // An arrow of a triple shot keeps the place and direction it was made with until it flies.
      if (mSpread != 0) break;
      if (IEmArrowOwner* face = OwnerFace(); face != nullptr) {
        const FMATRIX* tip = face->GetArrowJoint(mJointA);
        const FMATRIX* rear = face->GetArrowJoint(mJointB);
        // Both joints are needed to give a direction and a length; if either is missing, the last
        // pose stays.
        if (tip != nullptr && rear != nullptr) {
          mTipPos = Translation(*tip);
          const FVECTOR back = Translation(*rear);
          // Points from the rear joint to the tip and is as long as the gap between them; Launch
          // brings it to unit length before applying a speed.
          mMove.velocity = FVECTOR{mTipPos.x - back.x, mTipPos.y - back.y, mTipPos.z - back.z, 0.0f};
          mScale = FVECTOR{1.0f, 1.0f, Vu0Distance(&mTipPos, &back), 1.0f};
        }
      } else if (Owner() == nullptr) {
        mMove.velocity = FVECTOR{0.0f, 1.0f, 0.0f, 1.0f};
      }
      break;
    case EM_ARROW_FLYING:
    case EM_ARROW_DEFLECTED: break;
    default: KernelAssert(false, "false", kSource, 633); break;
  }
  UpdateMatrix();
}

// Turns the arrow along its velocity, scales it and only then writes the position, so the scale
// cannot touch the tip's place. The length sits in the z scale.
void CEmShl000::UpdateMatrix() {
  FVECTOR direction = mMove.velocity;
  FVECTOR up{0.0f, 1.0f, 0.0f, 1.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0AxisMatrixZY(&mMatrix, &direction, &up);
  Vu0ScaleMatrix(&mMatrix, &mMatrix, &mScale);
  mMatrix[3][0] = mTipPos.x;
  mMatrix[3][1] = mTipPos.y;
  mMatrix[3][2] = mTipPos.z;
  mMatrix[3][3] = 1.0f;
}
