/*
 * Flies a sword summoned by a player, either alone or as one of a ring that circles him until it
 * is released or sent off. Create builds the shell, and the first Move runs Setup, which binds
 * model, collision and aim. After that Move picks the stage from mStep[0] and the behaviour from
 * mPhase, while mStep[1] counts the steps inside that phase. The phases set mPos and mDir, from
 * which the tail of Move builds the matrix that collision, effect and drawing share. Hits come
 * back as mHitBudget and mHitsTaken, which the phases test before StartEnd hands over to EndPhase.
 */
#include "game/chara/newkesrin/CPl021Shl01.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/player/ParamToInt.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl021Shl01";
constexpr int kItemModel = 25;
constexpr int kItemTextures = 0;
constexpr int kSwordEffect = 842;
constexpr int kBreakEffect = 843;
constexpr int kSoundSet = 13;
constexpr int kSummonSound = 2;
constexpr int kLaunchSound = 3;
constexpr int kBreakSound = 4;
constexpr uint32_t kMaskSingle = 0x70C;
// The bits of kMaskSingle plus 0x30000. ArmContact switches to it, so the contact sphere gets the
// extra bits only once the sword is in flight.
constexpr uint32_t kMaskFlight = 0x3070C;
// Added to the height of bone 0, or of the owner's position when that bone is missing, for an
// orbit around the owner.
constexpr float kOrbitLift = 100.0f;
constexpr float kAimAhead = 10000.0f;
constexpr float kFlightTime = 180.0f;
constexpr float kContactDelay = 5.0f;
constexpr int32_t kDeadAction = 47;
constexpr int kBody = 0;     // the attack and defence sphere
constexpr int kContact = 1;  // the contact sphere

// The owner's item of its main package with its size; null when absent or empty.
const uint8_t* OwnerItem(const CPlayer* owner, int item, uint32_t* size) {
  *size = 0;
  SLoadOne* package = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, owner->GetCharType());
  void* data = package != nullptr ? package->GetChunk(item, size) : nullptr;
  // GetChunk may have written a size without returning data; clearing it keeps the pointer and the
  // size in agreement.
  if (data == nullptr) *size = 0;
  return *size != 0 ? static_cast<const uint8_t*>(data) : nullptr;
}

// Degrees as a 16-bit angle through a 32-bit value.
int32_t DegreesTo16(float degrees) { return static_cast<int32_t>(degrees * 65536.0f / 360.0f); }
// Wraps modulo a full turn, so sums of angles may run past 16 bits. 270 degrees is 49152, which
// becomes -16384, the same direction.
int16_t Narrow(int32_t angle) { return static_cast<int16_t>(static_cast<uint16_t>(angle & 0xFFFF)); }

// The offset turned about the vertical axis by the 16-bit yaw.
FVECTOR Turn(float x, float y, float z, int32_t yaw) {
  // Yaw 0 leaves the offset as it is, and a quarter turn (16384) carries +z onto +x. This matches
  // the sine for x and cosine for z used when aiming.
  const int16_t a = Narrow(yaw);
  const float s = Vu0SinAngle16(a);
  const float c = Vu0CosAngle16(a);
  return FVECTOR{x * c + z * s, y, z * c - x * s, 0.0f};
}

}  // namespace

// ---- The body record ----

void CPl021SwordDamage::OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, CCollision*,
                              CCollision*) {
  // Setup makes the link to the sword; without it the hit is dropped.
  if (mpSword != nullptr) mpSword->Damage(status, attacker, hit);
}

void CPl021SwordDamage::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  if (mpSword != nullptr) mpSword->AttackHit(status, target, hit);
}

// ---- Creation ----

CPl021Shl01* CPl021Shl01::Create(CPlayer* owner, int kind, int index, char command) {
  // The phases read the ring state and the target positions through IPl021ShellOwner, so an owner
  // without that interface is refused before anything is allocated.
  if (owner == nullptr || dynamic_cast<IPl021ShellOwner*>(owner) == nullptr) return nullptr;
  // The model header gives the bone works the sword needs: one at most.
  uint32_t size = 0;
  const uint8_t* header = OwnerItem(owner, kItemModel, &size);
  if (!KernelAssertMsg(header != nullptr && size > kBoneCountByte, "false", "sword model missing or short", kSource,
                       __LINE__)) {
    return nullptr;
  }
  // This count comes from the model data and sizes the bone allocation, so it is checked against
  // kMaxBoneWorks before the work is started.
  const int bones = header[kBoneCountByte];
  if (!KernelAssert(bones <= kMaxBoneWorks, "FALSE", "high/CWorkPull", __LINE__)) return nullptr;
  CWorkPull pull;
  CPl021Shl01* shell = pull.Start<CPl021Shl01>(PL021_SHELL_WORK_LIST);
  if (shell == nullptr) return nullptr;
  pull.UseBoneFrames(&shell->mBoneFrames);
  if (bones > 0) pull.AllocBones(shell->mBones, bones);
  // The owner and the fields are filled in only after End has succeeded; a failed allocation
  // returns null with none of them set.
  if (!pull.End()) return nullptr;
  shell->mBoneCount = bones;
  shell->TakeOwner(owner, ACTOR_KIND_PLAYER_SHELL);
  // Any value other than KIND_RING is taken as a single sword.
  shell->mKind = kind == KIND_RING ? KIND_RING : KIND_SINGLE;
  // Selects the row of kLayout and the place on the orbit, and it also staggers the timers in Ring
  // and ReleaseAim.
  shell->mOrder = index;
  shell->mCommand = command;
  return shell;
}

// Solves distance = startSpeed * t + a * t * t / 2 for a. Distance 100, start speed 5 and t 10
// give (200 - 100) / 100 = 1, and indeed 50 + 50 = 100. A time of zero or less gives 0 instead of
// a division by zero.
float CPl021Shl01::PullAccel(float distance, float startSpeed, float t) {
  if (t <= 0.0f) return 0.0f;
  return (2.0f * distance - 2.0f * startSpeed * t) / (t * t);
}

// The spacing between neighbours on the orbit: 72 degrees closes the circle with five swords, 60
// with six and 90 with four.
float CPl021Shl01::OrbitStepDegrees(char command) {
  switch (command) {
    case '3': return 72.0f;
    case '4': return 60.0f;
    default: return 90.0f;
  }
}

// ---- Set-up ----

void CPl021Shl01::Setup() {
  CPlayer* owner = GetPlayer();
  mRearmTime = -1.0f;
  mPlaced = mVisible = mCollideOn = mRearm = 0;
  mOwnerActive = 1;
  mHitsTaken = 0;
  uint32_t modelSize = 0;
  uint32_t texSize = 0;
  void* model = const_cast<uint8_t*>(OwnerItem(owner, kItemModel, &modelSize));
  const void* textures = OwnerItem(owner, kItemTextures, &texSize);
  mModelBound = model != nullptr && mDraw.SetModel(model, textures, texSize) ? 1 : 0;
  if (mModelBound == 0) {
    // The next Move removes the sword. mModelBound stays 0, so Draw and OnExit leave mDraw alone.
    mStep[0] = STEP_REMOVE;
    return;
  }
  if (mBoneCount > 0) mDraw.AttachMotion(nullptr, mBones);
  mVector[0] = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mScaleVec = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  mPos = owner->mPos;

  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE, 0, 0);
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_PUSH, 0, 1);
  Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 50.0f, 45.0f);
  Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 100.0f, 35.0f);
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  mDamage.mpSword = this;
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, table, rows, this, &mDamage);
  mCollision.mSingleTarget = 0;
  mCollision.SetAttackStatus(1);
  mCollision.NewAttackNo();
  // Must precede SetSlot, because a volume keeps the mask that was current when it was set.
  mCollision.mHitMask = kMaskSingle;
  BuildDirectionMatrix(mDir);
  SetSlot(kBody);
  // A ring sword goes without its contact sphere while it circles; Ring, ReleaseAll and ReleaseAim
  // set it when the sword leaves the ring.
  if (mKind == KIND_SINGLE) SetSlot(kContact);

  mCalcParam.hp = 1.0f;
  mDamageCalc.Init(&mCalcParam, &mDamageResult, this, 1);
  mDamage.Init(&mDamageParam, nullptr, &mDamageCalc, this, 0);

  TakeAim();
  const IPl021ShellOwner* face = Owner();
  // The starting value for the test in Move that tells whether the owner has run a frame since.
  mFrameSeen = face != nullptr ? face->GetRingView().frameCount : 0;
  mStep[0] = STEP_RUN;
  mPhase = mKind == KIND_RING ? PHASE_RING : PHASE_SINGLE;
  mStep[1] = 0;
}

// Stores the aim as a point and a yaw. Setup calls it at the summons, and Ring calls it again when
// the sword is sent off alone or released by aim, since the owner may have turned or changed his
// lock-on by then.
void CPl021Shl01::TakeAim() {
  CPlayer* owner = GetPlayer();
  FVECTOR lockOn{};
  if (owner->GetLockOnPos(&lockOn)) {
    mAimLocked = 1;
    mAimPos = lockOn;
    mAimYaw = owner->mLockYaw;
  } else {
    mAimLocked = 0;
    mAimYaw = owner->mYaw;
    // With yaw 0 this is the point 10000 along +z from the owner and 100 above his position.
    mAimPos = FVECTOR{owner->mPos.x + kAimAhead * Vu0SinAngle16(mAimYaw), owner->mPos.y + 100.0f,
                      owner->mPos.z + kAimAhead * Vu0CosAngle16(mAimYaw), 1.0f};
  }
}

// The volume is tied to mMatrix, so Move must rebuild the matrix before it updates the collision.
void CPl021Shl01::SetSlot(int entry) {
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(entry, -1, follow, 1);
}

// Changes the mask for volumes set from now on and for a contact sphere already in place. A body
// volume already set keeps its old mask.
void CPl021Shl01::ArmContact() {
  mCollision.mHitMask = kMaskFlight;
  // A volume keeps the mask it was set with: the contact sphere already set takes the new one.
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    CCollision* volume = mCollision.GetVolume(slot);
    if (volume != nullptr && mCollision.GetNumber(slot) == kContact) volume->mHitMask = kMaskFlight;
  }
  mContactArmed = 1;
}

// Several phases start the effect anew; releasing the old one first keeps the sword to a single
// attached effect.
void CPl021Shl01::SwordEffect() {
  ReleaseEffect(&mSwordEffect);
  mSwordEffect = AttachEffect(EFFECT_KIND_VALUE, kSwordEffect, &mMatrix, EFFECT_LINK_UNSCALED, true);
}

float CPl021Shl01::PullTime() const {
  switch (mCommand) {
    case '3': return Param(0xD4);
    case '4': return Param(0xD8);
    default: return Param(0xD0);
  }
}

// 72 degrees gives 13107, 60 gives 10922 and 90 gives 16384; the fraction is cut off.
int16_t CPl021Shl01::OrbitStep() const { return Narrow(DegreesTo16(OrbitStepDegrees(mCommand))); }

bool CPl021Shl01::TargetPos(FVECTOR* out) const {
  // Only the four list positions are read.
  if (mTargetSlot < 0 || mTargetSlot >= PL021_TARGET_SLOTS) return false;
  const IPl021ShellOwner* face = Owner();
  return face != nullptr && face->GetShellTargetPos(mTargetSlot, out);
}

// ---- Placing ----

void CPl021Shl01::PlaceAtLayout(int index, float pull) {
  // The layout offset is turned by the owner's current yaw, and a positive pull moves the sword
  // backward along that facing. An index outside the table is clamped to its first or last row.
  const CPlayer* owner = GetPlayer();
  const float* entry = kLayout[std::clamp(index, 0, PL021_RING_SLOTS - 1)];
  const FVECTOR at = Turn(entry[0], entry[1], entry[2] - pull, owner->mYaw);
  mPos = FVECTOR{owner->mPos.x + at.x, owner->mPos.y + at.y, owner->mPos.z + at.z, 1.0f};
  if (mAimLocked != 0) {
    mDir = FVECTOR{mAimPos.x - mPos.x, mAimPos.y - mPos.y, mAimPos.z - mPos.z, 0.0f};
  } else {
    // Without a lock-on the sword points at a spot far ahead at the height of bone 0, so swords
    // from different rows converge slightly.
    const FMATRIX* bone0 = owner->GetBoneMatrix(0);
    const float height = bone0 != nullptr ? (*bone0)[3][1] : owner->mPos.y;
    mDir = FVECTOR{owner->mPos.x + kAimAhead * Vu0SinAngle16(mAimYaw) - mPos.x, height - mPos.y,
                   owner->mPos.z + kAimAhead * Vu0CosAngle16(mAimYaw) - mPos.z, 0.0f};
  }
  mPlaced = 1;
}

// Moves the sword horizontally from where it already is, so repeated calls add up. A positive pull
// goes toward the aim and a negative one away from it. When the sword is level with the aim in x
// and z it stays put, which avoids dividing by zero.
void CPl021Shl01::PlacePulledBack(float pull) {
  const float dx = mAimPos.x - mPos.x;
  const float dz = mAimPos.z - mPos.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (length > 0.0f) {
    mPos.x += dx / length * pull;
    mPos.z += dz / length * pull;
  }
  mDir = FVECTOR{mAimPos.x - mPos.x, mAimPos.y - mPos.y, mAimPos.z - mPos.z, 0.0f};
  mPlaced = 1;
}

void CPl021Shl01::PlaceOrbit(int16_t angle) {
  const CPlayer* owner = GetPlayer();
  const FMATRIX* bone0 = owner->GetBoneMatrix(0);
  const FVECTOR centre = bone0 != nullptr ? FVECTOR{(*bone0)[3][0], (*bone0)[3][1] + kOrbitLift, (*bone0)[3][2], 1.0f}
                                          : FVECTOR{owner->mPos.x, owner->mPos.y + kOrbitLift, owner->mPos.z, 1.0f};
  // The sum may exceed 16 bits, and Turn wraps it. With command '4' the sword of order 2 sits 2 *
  // 10922 = 21844 past the ring angle, about 120 degrees.
  const int32_t at = static_cast<int32_t>(angle) + static_cast<int32_t>(OrbitStep()) * mOrder;
  const FVECTOR out = Turn(0.0f, 0.0f, Param(0xF4), at);
  mPos = FVECTOR{centre.x + out.x, centre.y, centre.z + out.z, 1.0f};
  mDir = out;
  mPlaced = 1;
}

void CPl021Shl01::PlaceReleaseOrbit(int16_t angle, bool equalSpacing) {
  const CPlayer* owner = GetPlayer();
  FVECTOR centre{};
  const bool onTarget = TargetPos(&centre);
  if (!onTarget) {
    const FMATRIX* bone0 = owner->GetBoneMatrix(0);
    centre = bone0 != nullptr ? FVECTOR{(*bone0)[3][0], (*bone0)[3][1] + kOrbitLift, (*bone0)[3][2], 1.0f}
                              : FVECTOR{owner->mPos.x, owner->mPos.y + kOrbitLift, owner->mPos.z, 1.0f};
  }
  // Equal spacing divides the circle by the ring size stored at the release: five swords stand 72
  // degrees apart whatever the command. A ring size of 0 falls back to the command's step.
  const int32_t step = equalSpacing && mRingSize != 0 ? DegreesTo16(360.0f / static_cast<float>(mRingSize))
                                                      : static_cast<int32_t>(OrbitStep());
  const int32_t at = static_cast<int32_t>(angle) + step * mOrder;
  const float radius = Param(0xF4) + (onTarget ? 100.0f : 0.0f);
  const FVECTOR out = Turn(0.0f, 0.0f, radius, at);
  mPos = FVECTOR{centre.x + out.x, centre.y, centre.z + out.z, 1.0f};
  // Outward around the owner, inward toward a target.
  mDir = onTarget ? FVECTOR{-out.x, 0.0f, -out.z, 0.0f} : out;
  mPlaced = 1;
}

void CPl021Shl01::PlaceAtAimLayout(int index, float pull) {
  const CPlayer* owner = GetPlayer();
  const float* entry = kLayout[std::clamp(index, 0, PL021_RING_SLOTS - 1)];
  // Uses the yaw stored by TakeAim, so the formation does not swing when the owner turns, though
  // it still moves along with his position.
  const FVECTOR at = Turn(entry[0], entry[1], entry[2] - pull, mAimYaw);
  mPos = FVECTOR{owner->mPos.x + at.x, owner->mPos.y + at.y, owner->mPos.z + at.z, 1.0f};
  FVECTOR target{};
  if (TargetPos(&target)) {
    mDir = FVECTOR{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  } else {
    mDir = Turn(0.0f, 0.0f, 1.0f, mAimYaw);
  }
  mPlaced = 1;
}

// ---- Every frame ----

void CPl021Shl01::Move() {
  if (!KeepOwner()) return;
  UpdateSpeed();
  switch (mStep[0]) {
    case STEP_SETUP: Setup(); return;
    case STEP_RUN: break;
    case STEP_END: EndPhase(); return;
    case STEP_REMOVE: KillSelf(); return;
    default: KernelAssert(false, "false", kSource, __LINE__); return;
  }
  CPlayer* owner = GetPlayer();
  const IPl021ShellOwner* face = Owner();
  if (face == nullptr) return;
  mOwnerActive = owner->mDrawMode != 0 ? 1 : 0;
  // A sword placed on its last frame freezes while the owner's mDrawMode is 0: no timers,
  // collision or draw request. Flight does not set mPlaced, so a launched sword flies on.
  if (mPlaced != 0 && mOwnerActive == 0) return;
  mPlaced = 0;
  // Read before the phase runs, so these results date from before this frame's collision update.
  mResult = ResultOf(kBody) | ResultOf(kContact);
  const SPl021RingView ring = face->GetRingView();
  if (RoomEventScenePlaying()) {
    // The owner did not run its frame, or it is dying: the sword goes at once.
    if (ring.frameCount == mFrameSeen || owner->mAction == kDeadAction) {
      mStep[0] = STEP_REMOVE;
      return;
    }
  }
  // Must follow the test above. Stored earlier, the two counts would be equal and an event scene
  // would remove the sword on every run of this code.
  mFrameSeen = ring.frameCount;

  switch (mPhase) {
    case PHASE_SINGLE: Single(); break;
    case PHASE_RING: Ring(); break;
    case PHASE_RELEASE_ALL: ReleaseAll(); break;
    case PHASE_RELEASE_AIM: ReleaseAim(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
  // Also on the frame whose phase began the end: the sword is placed and drawn once more.
  mYaw = YawAngle(YawRadians(mDir));
  BuildDirectionMatrix(mDir);
  // Scales the three axis rows only; row 3 holds the position and must stay as it is.
  for (int row = 0; row < 3; ++row) {
    const float scale = row == 0 ? mScaleVec.x : row == 1 ? mScaleVec.y : mScaleVec.z;
    for (int col = 0; col < 3; ++col) mMatrix[row][col] *= scale;
  }
  mDraw.CalcMatrix(&mMatrix);
  if (mCollideOn != 0) mCollision.Update(0, mSpeed);
  if (mVisible != 0) CWorkTrans::RequestDraw(this);
}

// Speeds up to the cap Param(0xF0) and moves along mDir, which is not changed here, so the sword
// does not home in flight. For example, speed 10 with a gain of 2 and mSpeed 0.5 becomes 11, and
// the sword moves 5.5.
void CPl021Shl01::FlyForward() {
  mMove.speed = std::min(mMove.speed + Param(0xEC) * mSpeed, Param(0xF0));
  FVECTOR unit{};
  Vu0UnitVector(&unit, &mDir);
  mPos.x += unit.x * mMove.speed * mSpeed;
  mPos.y += unit.y * mMove.speed * mSpeed;
  mPos.z += unit.z * mMove.speed * mSpeed;
}

void CPl021Shl01::Single() {
  CPlayer* owner = GetPlayer();
  if (mAimLocked != 0 && mAimFrozen == 0) {
    // The aim follows the lock-on until it is lost, then keeps the last point.
    FVECTOR lockOn{};
    if (owner->GetLockOnPos(&lockOn)) {
      mAimPos = lockOn;
      mAimYaw = owner->mLockYaw;
    } else {
      // Once the lock-on is lost, a later one is no longer followed.
      mAimFrozen = 1;
    }
  }
  switch (mStep[1]) {
    case 0:
      SwordEffect();
      PlaySound(kSummonSound, kSoundSet, mPos);
      KernelAssert(mCommand >= '2' && mCommand <= '4', "false", kSource, __LINE__);
      // Command '3' uses attack row 2, '4' row 3 and the rest row 1.
      mCollision.SetAttackStatus(mCommand == '3' ? 2 : mCommand == '4' ? 3 : 1);
      mCollision.NewAttackNo();
      mPhaseTime = 5.0f;
      mHitBudget = 1;
      // A ring sword sent off alone arrives here too; from now on HitFeedback books its hits under
      // the single style.
      mKind = KIND_SINGLE;
      mScaleVec = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
      PlaceAtLayout(mOrder, 0.0f);
      mStep[1] = 1;
      break;
    case 1: {
      mPhaseTime -= mSpeed;
      if (mPhaseTime > 0.0f) break;
      mVisible = 1;
      const float t = PullTime();
      mAccel = PullAccel(Param(0xDC), Param(0xE0), t);
      mMove.speed = mAccel;
      // From here mSubTime is the speed of the backward pull, not a time. It starts at the final
      // speed of the PullAccel motion and falls, so the sword recoils fast and then slows. With
      // distance 100, start speed 5, t 10 and mSpeed 1 it starts at 15 and the frames move 14, 13
      // and so on down to 5.
      mSubTime = Param(0xE0) + mAccel * t;
      mPhaseTime = t;
      mStep[1] = 2;
      break;
    }
    case 2:
      mSubTime = std::max(mSubTime - mAccel, 0.0f);
      // Negative, so the sword backs away from the aim; the clamp at 0 keeps it from turning
      // forward early.
      PlacePulledBack(-mSubTime);
      mPhaseTime -= mSpeed;
      if (mPhaseTime <= 0.0f) {
        mCollideOn = 1;
        mPhaseTime = kFlightTime;
        // mSubTime is a timer again: the body can hit from launch, but the contact sphere takes
        // the flight mask only after this delay.
        mSubTime = kContactDelay;
        PlaySound(kLaunchSound, kSoundSet, mPos);
        mStep[1] = 3;
      }
      break;
    case 3:
      if (mContactArmed == 0) {
        mSubTime -= mSpeed;
        if (mSubTime <= 0.0f) ArmContact();
      }
      FlyOn(4);
      break;
    default:
      Linger();
      break;
  }
}

// Shared by Single and ReleaseAll, which pass the number of their own linger step. A hit is tested
// before scenery, so a sword that meets both on one frame lingers instead of ending at once.
void CPl021Shl01::FlyOn(uint8_t lingerStep) {
  FlyForward();
  if (mHitBudget == 0 || mHitsTaken > 0) {
    mSubTime = Param(0x240);
    mStep[1] = lingerStep;
  } else if (Scenery()) {
    StartEnd();
  } else {
    mPhaseTime -= mSpeed;
    if (mPhaseTime <= 0.0f) StartEnd();
  }
}

// The sword hangs where it stopped, as nothing moves it here, and its collision stays on until
// StartEnd.
void CPl021Shl01::Linger() {
  mSubTime -= mSpeed;
  if (mSubTime <= 0.0f) StartEnd();
}

void CPl021Shl01::Ring() {
  const IPl021ShellOwner* face = Owner();
  const SPl021RingView ring = face->GetRingView();
  switch (mStep[1]) {
    case 0:
      mPhaseTime = 5.0f;
      // Staggers the start: orders 0 to 5 wait 1, 2, 3, 1, 2, 3. mPhaseTime runs through steps 1
      // and 2 together, so the swords still appear after the same 5.
      mSubTime = static_cast<float>(mOrder % 3 + 1);
      mHitBudget = ParamToInt(Param(0x190));
      mStep[1] = 1;
      [[fallthrough]];
    case 1:
      mPhaseTime -= mSpeed;
      mSubTime -= mSpeed;
      if (mSubTime <= 0.0f) {
        if (mOrder % 2 == 0) SwordEffect();
        mCollision.SetAttackStatus(4);
        mCollision.NewAttackNo();
        mCollision.mHitMask = kMaskSingle;
        mStep[1] = 2;
      }
      PlaceOrbit(ring.ringAngle);
      break;
    case 2:
      mPhaseTime -= mSpeed;
      if (mPhaseTime <= 0.0f) {
        mVisible = 1;
        mCollideOn = 1;
        mStep[1] = 3;
      }
      PlaceOrbit(ring.ringAngle);
      break;
    case 3: {
      mRearmTime -= mSpeed;
      // The interval after a hit is over: setting the body again under a new attack number lets it
      // strike the same target once more.
      if (mRearm != 0 && mRearmTime <= 0.0f) {
        mCollision.ReleaseAll();
        mRearm = 0;
        mCollision.SetAttackStatus(4);
        mCollision.NewAttackNo();
        SetSlot(kBody);
      }
      if (mHitBudget == 0 || mHitsTaken >= ParamToInt(Param(0x194))) {
        StartEnd();
        return;
      }
      // Positions 0..3 of the owner's target list only; 255 is no target.
      const int8_t slot = ring.targetIndex < PL021_TARGET_SLOTS ? static_cast<int8_t>(ring.targetIndex) : -1;
      if (ring.releaseMode == 1) {
        mTargetSlot = slot;
        // Kept for the even spacing in PlaceReleaseOrbit, so later changes to the owner's count do
        // not shift the swords.
        mRingSize = ring.ringCount;
        if (mTargetSlot >= 0) SwordEffect();
        // Drops the circling volumes; ReleaseAll sets the body and contact spheres again at
        // launch.
        mCollision.ReleaseAll();
        mCollideOn = mVisible = 0;
        mPhase = PHASE_RELEASE_ALL;
        mStep[1] = 0;
        return;
      }
      if (ring.releaseMode == 2) {
        mTargetSlot = slot;
        TakeAim();
        SwordEffect();
        mCollision.ReleaseAll();
        mCollideOn = mVisible = 0;
        mPhase = PHASE_RELEASE_AIM;
        mStep[1] = 0;
        return;
      }
      // ringShot counts from one: 3 sends off the sword of order 2, and 0 matches no order from 0
      // up.
      if (ring.ringShot == mOrder + 1) {
        SwordEffect();
        mPhaseTime = 5.0f;
        mVisible = 0;
        mStep[1] = 4;
        return;
      }
      PlaceOrbit(ring.ringAngle);
      break;
    }
    default:
      mPhaseTime -= mSpeed;
      if (mPhaseTime <= 0.0f) {
        // Sent off alone: it goes on as a single sword.
        TakeAim();
        mCollideOn = 0;
        SetSlot(kContact);
        mVisible = 0;
        mPhase = PHASE_SINGLE;
        mStep[1] = 0;
      }
      // Skips the ring test below, so a sword already being sent off survives the dropping of the
      // ring.
      return;
  }
  // Dropping the ring without a release ends every sword still circling.
  if (ring.ringOn != 1) StartEnd();
}

// The swords reappear evenly spaced around the target or the owner, circle, hold still and then
// launch together. The hit budget left over from the ring carries on; it is not reset as in
// ReleaseAim.
void CPl021Shl01::ReleaseAll() {
  const SPl021RingView ring = Owner()->GetRingView();
  switch (mStep[1]) {
    case 0:
      PlaceReleaseOrbit(ring.ringAngle, false);
      SwordEffect();
      mPhaseTime = 10.0f;
      mCollision.SetAttackStatus(5);
      mCollision.NewAttackNo();
      mRearm = 1;
      mRearmTime = 1.0f;
      mStep[1] = 1;
      break;
    case 1:
      mPhaseTime -= mSpeed;
      if (mPhaseTime < 0.0f) {
        mVisible = 1;
        mStep[1] = 2;
        FVECTOR target{};
        // Without a target the timer stays below zero, so step 2 gives way to the hold on its next
        // frame.
        if (TargetPos(&target)) mPhaseTime = Param(0x100);
      }
      PlaceReleaseOrbit(ring.ringAngle, true);
      break;
    case 2:
      mPhaseTime -= mSpeed;
      if (mPhaseTime < 0.0f) {
        mPhaseTime = Param(0x104);
        // The owner's ring angle may go on turning; holding this copy stops the circling before
        // launch, while the centre still follows the target.
        mHeldAngle = ring.ringAngle;
        mStep[1] = 3;
      }
      PlaceReleaseOrbit(ring.ringAngle, true);
      break;
    case 3:
      mPhaseTime -= mSpeed;
      PlaceReleaseOrbit(mHeldAngle, true);
      if (mPhaseTime < 0.0f) {
        mMove.speed = Param(0xE8);
        mPhaseTime = kFlightTime;
        mList[0] = COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
        // Set before ArmContact changes the mask, so the body keeps kMaskSingle and only the
        // contact sphere takes the flight mask.
        SetSlot(kBody);
        mCollideOn = 1;
        // A ring sword has no contact sphere yet: it takes the scenery mask as it is set.
        ArmContact();
        SetSlot(kContact);
        PlaySound(kLaunchSound, kSoundSet, mPos);
        mStep[1] = 4;
      }
      break;
    case 4:
      FlyOn(5);
      break;
    default:
      Linger();
      break;
  }
}

void CPl021Shl01::ReleaseAim() {
  switch (mStep[1]) {
    case 0:
      SwordEffect();
      mCollision.SetAttackStatus(6);
      mCollision.NewAttackNo();
      mPhaseTime = 5.0f;
      mHitBudget = 1;
      mKind = KIND_SINGLE;
      PlaceAtAimLayout(mOrder, 0.0f);
      mStep[1] = 1;
      break;
    case 1:
      PlaceAtAimLayout(mOrder, 0.0f);
      mPhaseTime -= mSpeed;
      if (mPhaseTime <= 0.0f) {
        mVisible = 1;
        // Launches one sword after another: orders 0, 1 and 2 wait 50, 60 and 70.
        mPhaseTime = static_cast<float>(mOrder * 10 + 50);
        mStep[1] = 2;
      }
      break;
    case 2:
      PlaceAtAimLayout(mOrder, 0.0f);
      mPhaseTime -= mSpeed;
      if (mPhaseTime <= 0.0f) {
        const float t = PullTime();
        mAccel = PullAccel(Param(0xDC), Param(0xE0), t);
        mPullDist = 0.0f;
        mSubTime = Param(0xE0) + mAccel * t;
        mPhaseTime = t;
        mStep[1] = 3;
      }
      break;
    case 3:
      mSubTime = std::max(mSubTime - mAccel, 0.0f);
      // PlaceAtAimLayout starts from the layout each time, so the pull has to be summed here.
      // Speeds of 14 and 13 give distances of 14 and then 27.
      mPullDist += mSubTime;
      PlaceAtAimLayout(mOrder, mPullDist);
      mPhaseTime -= mSpeed;
      if (mPhaseTime <= 0.0f) {
        mCollideOn = 1;
        // Ring released the volumes on the way into this phase, so both have to be set again.
        SetSlot(kBody);
        SetSlot(kContact);
        mPhaseTime = kFlightTime;
        mSubTime = kContactDelay;
        mMove.speed = Param(0xE8);
        PlaySound(kLaunchSound, kSoundSet, mPos);
        mStep[1] = 4;
      }
      break;
    case 4:
      if (mContactArmed == 0) {
        mSubTime -= mSpeed;
        if (mSubTime <= 0.0f) ArmContact();
      }
      FlyForward();
      // Scenery is tested first here, the reverse of FlyOn: a sword that meets both ends without
      // lingering.
      if (Scenery()) {
        StartEnd();
      } else if (mHitBudget == 0 || mHitsTaken > 0) {
        mSubTime = Param(0x240);
        mStep[1] = 5;
      } else {
        mPhaseTime -= mSpeed;
        if (mPhaseTime <= 0.0f) StartEnd();
      }
      break;
    default:
      Linger();
      break;
  }
}

// ---- The end ----

void CPl021Shl01::StartEnd() {
  // The volumes go at once, so the sword cannot hit during its last frames. Called from inside a
  // phase, it still lets Move finish the frame, and EndPhase begins on the next one.
  mStep[0] = STEP_END;
  mStep[1] = 0;
  mPhase = PHASE_SINGLE;
  mCollision.ReleaseAll();
  mCollideOn = 0;
}

void CPl021Shl01::EndPhase() {
  if (mStep[1] == 0) {
    mPhaseTime = 5.0f;
    mStep[1] = 1;
  } else {
    mPhaseTime -= mSpeed;
    // The test is strictly below zero: at mSpeed 1 the timer runs 4, 3, 2, 1, 0, -1, so the sword
    // breaks on the sixth countdown frame and the following Move removes it.
    if (mPhaseTime < 0.0f) {
      mStep[0] = STEP_REMOVE;
      CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBreakEffect, &mMatrix);
      PlaySound(kBreakSound, kSoundSet, mPos);
    }
  }
  mYaw = YawAngle(YawRadians(mDir));
  BuildDirectionMatrix(mDir);
  CWorkTrans::RequestDraw(this);
}

void CPl021Shl01::OnKillRequest() {
  // The effect and the volumes were given this sword's matrix, so they are let go before the sword
  // itself goes.
  ReleaseEffect(&mSwordEffect);
  mCollision.ReleaseAll();
}

void CPl021Shl01::OnExit() {
  // The owner forgets a sword that leaves on its own.
  if (IPl021ShellOwner* face = Owner()) face->OnRingShellGone(this);
  if (mModelBound != 0) mDraw.Release();
  // Cleared so that a second call cannot release the model twice.
  mModelBound = 0;
  mBoneFrames.Release();
}

void CPl021Shl01::Draw() {
  if (mModelBound != 0) mDraw.Draw(&mMatrix);
}

// ---- Hits ----

void CPl021Shl01::Damage(const SAttackStatus*, IActor*, const FVECTOR*) { ++mHitsTaken; }

void CPl021Shl01::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {
  // Stops at 0, because the phases test for exactly 0 to see that the budget is spent.
  if (mHitBudget > 0) --mHitBudget;
  // Only the first hit starts the interval; further hits while mRearm is set do not prolong it.
  if (mPhase == PHASE_RING && mRearm == 0) {
    mRearm = 1;
    mRearmTime = Param(0xFC);
  }
}

void CPl021Shl01::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  KernelAssert(mKind == KIND_SINGLE || mKind == KIND_RING, "false", kSource, __LINE__);
  // Swords from ReleaseAll are still KIND_RING and book the ring style; Single and ReleaseAim have
  // changed the kind by then.
  BookStyle(status, damage, factorA, factorB, killed, mKind == KIND_RING ? PL021_STYLE_RING : PL021_STYLE_SINGLE);
}
