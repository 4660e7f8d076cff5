// The twin-blade fighter's thrown blade.
#include "game/enemy/em026/CEm026Shl00.h"

#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/LittleEndian.h"

namespace {

// Runs a detached weapon blade as a small state machine led by its owner. After one frame spent in
// Setup, Move calls Run, where ChooseAction turns the owner's action number and shell signal into
// an action and the matching Act method works through its phases by Step(). The actions change
// mPos, the angles, the timers and the motion; Run then builds mWorldMatrix from them and updates
// the collision volume that follows it. PostMove adds the collision push last. While mShown is 0
// the actions still run, but matrix, collision and drawing rest.
constexpr int kShellWorkList = 9;
// A full turn is 65536 angle units, so 16384 units are a quarter turn, about 1.5708 radians.
constexpr float kRadPerUnit = 6.2831855f / 65536.0f;
constexpr uint32_t kRateBits = 0x10;
constexpr uint32_t kFlying = 0x35000;  // pushed out of the bodies of groups 0, 2, 4 and 5; no attack
constexpr uint32_t kRecalled = 0xcc0;  // attacks the defence volumes of groups 0, 1, 4 and 5
constexpr int kMotionEnded = 4;

// Places a blade on the owner: an offset in the space of the named bone, and a rotation in radians
// of which PlaceAtHand reads only y.
struct SHand {
  int bone;
  FVECTOR offset;
  FVECTOR rotation;
};
// Indexed by mSide, so the order must stay first hand, second hand; Create folds every nonzero
// side to 1 to keep that index in range.
constexpr SHand kHands[2] = {
    {7, {-20.0f, -5.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    {11, {20.0f, -5.5f, 0.0f, 1.0f}, {3.1415925f, -0.17453292f, 3.1415925f, 0.0f}},
};

float Rad(int16_t angle) { return static_cast<float>(angle) * kRadPerUnit; }

}  // namespace

CEm026Shl00* CEm026Shl00::Create(CEm026* owner, int side) {
  if (owner == nullptr) return nullptr;
  side = side != 0 ? 1 : 0;
  const int joints = Em026JointCount(owner->mItems, side == 0 ? EM026_ITEM_WEAPON0 : EM026_ITEM_WEAPON1);
  CWorkPull pull;
  CEm026Shl00* blade = pull.Start<CEm026Shl00>(kShellWorkList);
  if (blade == nullptr) return nullptr;
  pull.UseBoneFrames(&blade->mBoneFrames);
  pull.AllocBones(blade->mpBone, joints);  // more than the thrown copy holds: "FALSE", undone
  if (!pull.End()) return nullptr;
  blade->mBoneNum = joints;
  blade->mItems = owner->mItems;
  blade->mSide = static_cast<uint8_t>(side);
  blade->mOwnerRef = CWorkRef::Of(owner);
  blade->mOwnerId = static_cast<int8_t>(owner->mId);
  return blade;
}

CEm026Shl00::~CEm026Shl00() = default;

// The reference is asked anew on each call, so a caller must test the result for null and not keep
// it across frames.
CEm026* CEm026Shl00::Owner() const { return dynamic_cast<CEm026*>(mOwnerRef.Get()); }

void CEm026Shl00::OnExit() {
  // mDraw was handed mpBone by AttachMotion, so it lets go before the bone frames are released.
  mDraw.Release();
  mBoneFrames.Release();
}

void CEm026Shl00::Draw() {
  if (CWork::mStep[0] == 1 && mShown != 0) mDraw.Draw(&mWorldMatrix);
}

void CEm026Shl00::Move() {
  if (CWork::mStep[0] == 0) {
    Setup();
  } else if (CWork::mStep[0] == 1) {
    Run();
  }
}

void CEm026Shl00::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  uint32_t textureSize = 0;
  uint32_t modelSize = 0;
  uint32_t motionSize = 0;
  void* texture = mItems.Get(EM026_ITEM_TEXTURES, &textureSize);
  void* model = mItems.Get(mSide == 0 ? EM026_ITEM_WEAPON0 : EM026_ITEM_WEAPON1, &modelSize);
  // The blade plays its hand's motion bank.
  void* motion = mItems.Get(mSide == 0 ? EM026_ITEM_MOTION_WEAPON0 : EM026_ITEM_MOTION_WEAPON1, &motionSize);
  if (model == nullptr || !mDraw.SetModel(model, texture, textureSize)) {
    // CWork::mStep[0] stays 0 on this path, so neither Run nor Draw acts on a blade that has no
    // model.
    RequestKill();
    return;
  }
  mMotion = SMotionBank{motion, motionSize};
  mDraw.AttachMotion(&mMotion, mpBone);

  std::fill(std::begin(mColShape), std::end(mColShape), uint8_t{0});
  mColShape[0] = COLLISION_KIND_SPHERE;
  // The sphere's centre lies 100 above the origin of the followed matrix, with a radius of 50; x
  // and z keep the zero from the fill.
  WriteF32LE(mColShape + 20, 100.0f);
  WriteF32LE(mColShape + 28, 1.0f);
  WriteF32LE(mColShape + 32, 50.0f);
  mColList[0] = 5;
  mCollision.Init(mColList, sizeof(mColList), mColShape, sizeof(mColShape), 3, Em026Data().attacks, EM026_ATTACKS,
                  this, nullptr);
  mCollision.mHitMask = kFlying;
  mCollision.mPushWeight = 1;
  mCollision.SetAttackStatus(7);
  mCollision.NewAttackNo();
  // The volume follows mWorldMatrix by address, so rebuilding that matrix in Run is what carries
  // the volume along.
  const FMATRIX* follow[1] = {&mWorldMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mColList[0] = 4;

  mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mVel = mAccel = mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mYaw = mAngleX = mAngleZ = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0SetMatrixTrans(&mWorldMatrix, &mPos);
  mPrevAction = -1;
  mAction = EM026_BLADE_HELD;
  CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
  mCollisionOn = 1;
  CWork::mStep[0] = 1;
}

// Asking for the current action does nothing, so a signal held over many frames does not restart
// it. A real change clears the phase counters, which makes the new action begin at its step 0.
void CEm026Shl00::ChangeAction(int action) {
  if (action == mAction) return;
  mPrevAction = mAction;
  mAction = static_cast<int16_t>(action);
  CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
}

// ---- The frame ----

bool CEm026Shl00::Run() {
  UpdateSpeed();
  const CEm026* owner = Owner();
  // The owner's work gone, or its life over: the blade goes.
  if (owner == nullptr || owner->mLifeStage >= 4) {
    mOwnerRef.Clear();
    RequestKill();
    return false;
  }
  // Chosen before the switch, so a new action runs its step 0 in the same frame.
  ChooseAction(*owner);
  switch (mAction) {
    case EM026_BLADE_HELD:
      ActHeld();
      break;
    case EM026_BLADE_THROWN:
    case EM026_BLADE_DROPPED:
      ActThrown(*owner);
      break;
    case EM026_BLADE_RECALL:
      ActRecall(*owner);
      break;
    case EM026_BLADE_RISE:
      ActRise();
      break;
    default:
      break;
  }
  // A hidden blade stops here with its timers already advanced; its matrix and volume keep their
  // last state.
  if (mShown == 0) return true;
  const FVECTOR rotation{Rad(mAngleX), Rad(mYaw), Rad(mAngleZ), 0.0f};
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0RotMatrixXYZ(&mWorldMatrix, &mWorldMatrix, &rotation);
  Vu0SetMatrixTrans(&mWorldMatrix, &mPos);
  mDraw.CalcMatrix(&mWorldMatrix);
  // This must follow the matrix rebuild above, or the volume would trail the blade by a frame.
  if (mCollisionOn == 1) mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
  return true;
}

void CEm026Shl00::ChooseAction(const CEm026& owner) {
  // Both blades watch the same owner signals, so this test picks out the blade that a throw is
  // meant for.
  const bool mine = owner.mWeaponSide == EM026_SIDE_BOTH || owner.mWeaponSide == mSide;
  const int signal = owner.mShellSignal;
  switch (mAction) {
    case EM026_BLADE_HELD:
      if (mine && owner.mActionNo == 36 && signal == 0) ChangeAction(EM026_BLADE_THROWN);
      if (mine && owner.mActionNo == 39 && signal == 10) ChangeAction(EM026_BLADE_DROPPED);
      break;
    case EM026_BLADE_THROWN:
      // Recall is left only by the catch in ActRecall, and the rise has no way back to another
      // action. The two tests here cannot both pass, since one signal value is compared with 20
      // and 1.
      if (signal == 20) ChangeAction(EM026_BLADE_RISE);
      if (signal == 1) ChangeAction(EM026_BLADE_RECALL);
      break;
    case EM026_BLADE_DROPPED:
      if (signal == 20) ChangeAction(EM026_BLADE_RISE);
      break;
    default:
      break;
  }
}

// ---- Pieces ----

void CEm026Shl00::ShowParts(bool on) {
  CModel* model = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr;
  // Set even when no model is present, because Run, Draw and the catch go by this flag and not by
  // the model.
  mShown = on ? 1 : 0;
  if (model == nullptr) return;
  if (on) {
    model->ShowAllParts();
  } else {
    model->HideAllParts();
  }
}

void CEm026Shl00::SetMotion(int index) {
  if (mDraw.IsModelSet() != 0) mDraw.SetMotionIndex(index, 0, 0, &mMotion);
}

void CEm026Shl00::AdvanceMotion() {
  if (mDraw.IsModelSet() != 0) mDraw.AdvanceMotion(mSpeed);
}

bool CEm026Shl00::MotionEnded() {
  // Without a model or motion the answer is true, so a phase that waits for the end of a motion
  // cannot hang.
  if (mDraw.IsModelSet() == 0 || mDraw.IsMotionSet() == 0) return true;
  return mDraw.GetMotionPlayer()->mState[0] == kMotionEnded;
}

void CEm026Shl00::Sound(uint32_t number, const FVECTOR* at) {
  UtilPlayEnemySe(number, at != nullptr ? at : &mPos, mOwnerId, 0, 1);
}

void CEm026Shl00::SetFlightInterval(float interval) {
  mSeInterval = interval;
  // A zero count lets the next FlightSound play at once; the interval applies from the second
  // sound on.
  mSeCount = 0.0f;
}

void CEm026Shl00::FlightSound(uint32_t number) {
  if (!CountDownByRate(&mSeCount, 1.0f, 0.0f)) return;
  Sound(number);
  mSeCount = mSeInterval;
}

// Steps the flat velocity towards its limits, then moves along the blade's yaw. The return value
// is true once both axes have reached their limits or have no acceleration; ActThrown ignores it,
// as its flat speed is constant.
bool CEm026Shl00::MoveFlat() {
  auto axis = [](float* v, float a, float limit) {
    if (a == 0.0f) return true;
    *v += a;
    // The sign of the acceleration tells from which side the limit is approached, so an overshoot
    // in either direction is cut back to it.
    if ((a > 0.0f && *v >= limit) || (a <= 0.0f && *v <= limit)) {
      *v = limit;
      return true;
    }
    return false;
  };
  const bool x = axis(&mVel.x, mAccel.x, mVelLimit.x);
  const bool z = axis(&mVel.z, mAccel.z, mVelLimit.z);
  if (mVel.x == 0.0f && mVel.z == 0.0f) return true;
  const FVECTOR local{mVel.x, 0.0f, mVel.z, 0.0f};
  FVECTOR world{};
  // Read as unsigned, a yaw of -16384 becomes 49152, three quarters of a turn, which is the same
  // heading.
  EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(mYaw)) * kRadPerUnit, &local);
  mPos.x += world.x;
  mPos.z += world.z;
  return x && z;
}

// Moves by the old velocity first and accelerates afterwards. True comes back when the velocity
// drops from zero or above to below zero, tested before the limit is applied; the limit holds only
// for falling speeds.
bool CEm026Shl00::MoveVertical() {
  const float before = mVel.y;
  mPos.y += mVel.y;
  mVel.y += mAccel.y;
  if (mVel.y < 0.0f) {
    mVel.y = std::max(mVel.y, mVelLimit.y);
    return before >= 0.0f;
  }
  return false;
}

const FMATRIX* CEm026Shl00::HandBone(const CEm026& owner) const {
  CEm026& o = const_cast<CEm026&>(owner);
  const CBone* bone = o.GetBone(kHands[mSide].bone);
  return bone != nullptr ? bone->mpWorld : nullptr;
}

void CEm026Shl00::PlaceAtHand(const CEm026& owner) {
  const SHand& hand = kHands[mSide];
  FVECTOR at = hand.offset;
  // The offset is turned and moved by the bone's matrix. With no bone, the raw offset itself
  // becomes the position.
  if (const FMATRIX* bone = HandBone(owner)) Vu0ApplyMatrix(&at, bone, &hand.offset);
  mPos = FVECTOR{at.x, at.y, at.z, 1.0f};
  const float yaw = hand.rotation.y + static_cast<float>(static_cast<uint16_t>(owner.Yaw16())) * kRadPerUnit;
  // Radians go back to units by 65536 / (2 * pi). For the second hand and an owner yaw of 16384,
  // the -0.17453292 takes off about 1820.4, and the result is 14564. The 32-bit step lets values
  // beyond 32767 wrap into the signed yaw.
  mYaw = static_cast<int16_t>(static_cast<int32_t>(yaw * 65536.0f * 0.15915495f + 0.5f));
  mAngleX = mAngleZ = 0;
}

// ---- Actions ----

void CEm026Shl00::ActHeld() {
  // Hiding once is enough; the blade then waits for ChooseAction to see a throw or a drop.
  if (Step() == 0) {
    ShowParts(false);
    Step() = 1;
  }
}

// Serves both the throw and the drop: step 0 launches from the hand, 1 climbs, 2 falls, 3 lies on
// the floor, 4 fades and 5 stays hidden. Only ChooseAction tells the two apart.
void CEm026Shl00::ActThrown(const CEm026& owner) {
  const float sideX = mSide == 0 ? -7.5f : 7.5f;
  switch (Step()) {
    case 0:
      ShowParts(true);
      PlaceAtHand(owner);
      mVel = FVECTOR{sideX, 40.0f, 7.5f, 0.0f};
      mAccel = FVECTOR{0.0f, -3.0f, 0.0f, 0.0f};
      // The zero y limit gives a clean top to the arc: the speed runs 40, 37 and so on down to 1,
      // a climb of 287 over 14 frames, then -2 is cut to 0 and MoveVertical reports the top.
      mVelLimit = FVECTOR{sideX, 0.0f, 7.5f, 0.0f};
      mColList[0] = 4;
      mCollision.mHitMask = kFlying;
      // The live volume keeps the word it was given last (the recall's after a catch).
      if (CCollision* volume = mCollision.GetVolume(0)) {
        volume->mHitMask = kFlying;
        volume->mPushWeight = 1;
      }
      SetMotion(0);
      SetFlightInterval(5.0f);
      Step() = 1;
      break;
    case 1:
    case 2:
      // The floor test comes first: on the landing frame the blade does not move.
      if (Step() == 2 && IsOnGround()) {
        if (CCollision* volume = mCollision.GetVolume(0)) volume->mPushWeight = 13;
        SetMotion(1);
        CEffectBase* effect = CEffectBase::Create(3, mSide == 0 ? 785 : 786, nullptr, kRateBits);
        if (effect != nullptr && mBoneNum > 0) effect->SetParent(nullptr, mpBone[0]->mpWorld, 0);
        Sound(31);
        Step() = 3;
        break;
      }
      MoveFlat();
      // The step test matters because the next frame starts from speed 0 and reports a top again.
      // From here the fall gains 2 a frame until it reaches -20, and the ground begins to count.
      if (MoveVertical() && Step() == 1) {
        mAccel = FVECTOR{0.0f, -2.0f, 0.0f, 0.0f};
        mVelLimit = FVECTOR{sideX, -20.0f, 7.5f, 0.0f};
        mVel.x = sideX;
        Step() = 2;
      }
      AdvanceMotion();
      FlightSound(32);
      break;
    case 3:
      AdvanceMotion();
      // With this off, Run no longer updates the volume and PostMove no longer applies a push, so
      // the lying blade stays where it is.
      if (owner.mLifeStage >= 2) mCollisionOn = 0;
      if (owner.mLifeStage >= 3) {
        const FMATRIX* bone = mBoneNum > 0 ? mpBone[0]->mpWorld : &mWorldMatrix;
        CEffectBase::Create(3, mSide == 0 ? 867 : 868, bone, kRateBits);
        Sound(mSide == 0 ? 39 : 88);
        if (mDraw.IsModelSet() != 0) mDraw.GetModel()->SetAlpha(64, 1);
        mTimer = 60.0f;
        Step() = 4;
      }
      break;
    case 4:
      // The cast drops the fraction: speed 1.0 takes 2 from the alpha each frame, speed 0.75 takes
      // 1. At speed 1.0 the 64 is used up after 32 frames, well before the blade is hidden.
      if (mDraw.IsModelSet() != 0) mDraw.GetModel()->AddAlpha(-static_cast<int>(mSpeed * 2.0f));
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        ShowParts(false);
        Step() = 5;
      }
      break;
    default:
      break;
  }
}

// Plays motion 2 to its end, turns the blade into an attack, then steers it to the hand until the
// owner signals the catch.
void CEm026Shl00::ActRecall(const CEm026& owner) {
  switch (Step()) {
    case 0:
      SetMotion(2);
      Step() = 1;
      break;
    case 1:
      AdvanceMotion();
      if (!MotionEnded()) break;
      mColList[0] = 1;
      mCollision.mHitMask = kRecalled;
      // The new number and mask go to the manager and also to the live volume, which would
      // otherwise keep the values of the flight.
      mCollision.NewAttackNo();
      if (CCollision* volume = mCollision.GetVolume(0)) {
        volume->mHitMask = kRecalled;
        volume->mAttackNo = mCollision.GetAttackNo();
      }
      mTimer = 12.0f;
      SetMotion(0);
      Sound(86);
      SetFlightInterval(5.0f);
      Step() = 2;
      break;
    case 2: {
      if (owner.mShellSignal == 2) {
        // Caught.
        ShowParts(false);
        // This clears the step, so the rest of the phase must be skipped; the next frame starts in
        // the held action and can throw again.
        ChangeAction(EM026_BLADE_HELD);
        break;
      }
      FVECTOR hand = mPos;
      if (const FMATRIX* bone = HandBone(owner)) Vu0GetMatrixTrans(&hand, bone);
      const float dx = hand.x - mPos.x;
      const float dz = hand.z - mPos.z;
      mYaw = static_cast<int16_t>(Vu0Atan2Angle16(dx, dz));
      mTargetDist = std::sqrt(dx * dx + dz * dz);
      // The aim is 30 below the hand bone.
      mTargetHeight = hand.y - mPos.y - 30.0f;
      // A spent timer keeps the divisor at one frame: the blade keeps to the hand until caught.
      if (mTimer <= 0.0f) mTimer = 1.0f;
      // The rest of the way is divided by the frames left, so the blade follows a moving hand and
      // still arrives on time. With a still hand 600 away, 600 / 12 gives 50, and the next frame
      // 550 / 11 gives 50 again.
      mVel = FVECTOR{0.0f, mTargetHeight / mTimer, mTargetDist / mTimer, 0.0f};
      FVECTOR world{};
      EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(mYaw)) * kRadPerUnit, &mVel);
      mPos.x += world.x;
      mPos.y += world.y;
      mPos.z += world.z;
      CountDownByRate(&mTimer, 1.0f, 0.0f);
      AdvanceMotion();
      FlightSound(32);
      break;
    }
    default:
      break;
  }
}

void CEm026Shl00::ActRise() {
  switch (Step()) {
    case 0:
      ShowParts(true);
      // The blade is moved here from wherever it lay, so this action does not depend on the
      // earlier flight.
      mPos = FVECTOR{2410.0f, -10.0f, 3400.0f, 1.0f};
      mYaw = mAngleX = mAngleZ = 0;
      mVel = mAccel = mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
      // The motion is set now but not advanced until step 4, after both waits have passed.
      SetMotion(2);
      mTimer = 173.0f;
      Step() = 1;
      break;
    case 1:
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        mTimer = 135.0f;
        // Runs inside the 135: the effect and sound come after 40, and step 3 waits out the
        // remaining 95.
        mTimer2 = 40.0f;
        Step() = 2;
      }
      break;
    case 2:
      CountDownByRate(&mTimer, 1.0f, 0.0f);
      if (CountDownByRate(&mTimer2, 1.0f, 0.0f)) {
        const FMATRIX* bone = mBoneNum > 2 ? mpBone[2]->mpWorld : nullptr;
        CEffectBase* effect = CEffectBase::Create(3, mSide == 0 ? 957 : 958, nullptr, kRateBits);
        if (effect != nullptr && bone != nullptr) {
          effect->SetParent(nullptr, bone, 0);
          effect->mEndFlag = 1;
        }
        FVECTOR at = mPos;
        if (bone != nullptr) Vu0GetMatrixTrans(&at, bone);
        at.w = 1.0f;
        Sound(89, &at);
        Step() = 3;
      }
      break;
    case 3:
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        // Shared by steps 4 and 5, so the time the motion takes is taken from the climb that
        // follows.
        mTimer = 80.0f;
        Step() = 4;
      }
      break;
    case 4:
      CountDownByRate(&mTimer, 1.0f, 0.0f);
      AdvanceMotion();
      if (MotionEnded()) {
        SetMotion(0);
        mVel.y = 15.0f;
        mVelLimit.y = 15.0f;
        Sound(86);
        SetFlightInterval(5.0f);
        Step() = 5;
      }
      break;
    case 5:
      AdvanceMotion();
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        ShowParts(false);
        mVel = mAccel = mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        Step() = 6;
      } else {
        FlightSound(32);
      }
      break;
    default:
      break;
  }
  // Runs in every step, but the speed is zero until step 4 ends, so the blade climbs only from
  // then on, by 15 a call.
  MoveVertical();
}

// Row 3 of the correction matrix holds the push. It goes into mPos for the next frame, and also
// into the bone matrices, which Run worked out before the push was known.
void CEm026Shl00::PostMove() {
  if (mCollisionOn != 1) return;
  const FMATRIX& push = mCollision.mCorrection[0];
  const FVECTOR out{push.m[3][0], push.m[3][1], push.m[3][2], 1.0f};
  mPos.x += out.x;
  mPos.y += out.y;
  mPos.z += out.z;
  mPushBackOffset = out;
  for (int i = 0; i < mBoneNum; ++i) {
    FMATRIX* world = mpBone[i] != nullptr ? mpBone[i]->mpWorld : nullptr;
    if (world == nullptr) continue;
    world->m[3][0] += out.x;
    world->m[3][1] += out.y;
    world->m[3][2] += out.z;
    world->m[3][3] = 1.0f;
  }
}
