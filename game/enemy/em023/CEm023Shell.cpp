// The frame every shell of the segmented boss shares (the homing orb keeps its own).
#include "game/enemy/em023/CEm023Shell.h"

#include <algorithm>
#include <cstring>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/LittleEndian.h"

namespace {
// Carries the common life of a shell tied to one boss segment: Bind stores checked references and
// table indices, Move dispatches on mStep[0], and helpers build trails, collision records and
// sounds for derived classes. A derived Setup fills shapes and entries, then calls FinishSetup,
// which hands those buffers to the collision manager and moves the step to 1. Run then moves
// mMatrix, which trails and volumes can follow through a pointer, and EndFrame copies its
// translation to mPos before updating collisions.
constexpr uint32_t kRateBit = 0x10;
}  // namespace

// The segment skeleton names only bones 2 and 5 for the arms; each arm runs to the bone after.
const int kEm023ArmJoint[2][2] = {{2, 3}, {5, 6}};

CEm023Shell::CEm023Shell() { Vu0UnitMatrix(&mMatrix); }

// Clamping keeps every later [mLevel][mPhase] lookup inside the tables: level index 9 becomes 6
// and phase -1 becomes 0. A null owner leaves the body reference empty, so Body() gives null.
void CEm023Shell::Bind(CEm023* owner, int bodyIndex, int serialSegment, int phase, int levelIndex) {
  mOwner = CWorkRef::Of(owner);
  mBodyIndex = bodyIndex;
  mPhase = std::clamp(phase, 0, EM023_SHELL_PHASES - 1);
  mLevel = std::clamp(levelIndex, 0, EM023_SHELL_LEVELS - 1);
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mSerialSegment = serialSegment;
  if (owner != nullptr) {
    mBody = CWorkRef::Of(owner->Segment(bodyIndex));
    // Segment n is watched through slot n + 1, so segment 0 reads slot 1; PoseChanged must use the
    // same offset.
    if (serialSegment >= 0 && serialSegment + 1 < EM023_NODE_MAX) mPoseSerial = owner->mNodeLap[serialSegment + 1];
  }
}

CEm023* CEm023Shell::Owner() const { return static_cast<CEm023*>(mOwner.Get()); }

CEm023Body* CEm023Shell::Body() const {
  // The segment's own reference first: the owner's slot may already hold nothing.
  return Owner() != nullptr ? static_cast<CEm023Body*>(mBody.Get()) : nullptr;
}

CEm023Body* CEm023Shell::BodyAt(int index) const {
  CEm023* owner = Owner();
  if (owner == nullptr || index < 0 || index >= std::min(owner->mBodyNum, EM023_BODY_MAX)) return nullptr;
  CEm023Body* body = owner->Segment(index);
  return body != nullptr && !body->IsGone() ? body : nullptr;
}

// The death flag is tested besides the reference, so an owner that still resolves but is dying
// counts as lost.
bool CEm023Shell::OwnerLostOrDead() const {
  const CEm023* owner = Owner();
  return owner == nullptr || owner->mDead != 0;
}

// Any difference from the serial taken in Bind counts as a change. A missing owner or a segment
// outside the range gives false, so the loss of the owner has to be tested separately.
bool CEm023Shell::PoseChanged() const {
  const CEm023* owner = Owner();
  if (owner == nullptr || mSerialSegment < 0 || mSerialSegment + 1 >= EM023_NODE_MAX) return false;
  return owner->mNodeLap[mSerialSegment + 1] != mPoseSerial;
}

const FMATRIX* CEm023Shell::ArmJoint(const CEm023Body* body, int side, int which) const {
  if (body == nullptr) return nullptr;
  CBone* bone = const_cast<CEm023Body*>(body)->GetBone(kEm023ArmJoint[side & 1][which & 1]);
  return bone != nullptr ? bone->mpWorld : nullptr;
}

const FMATRIX* CEm023Shell::BoltJoint(const CEm023Body* body) const {
  if (body == nullptr) return nullptr;
  CBone* bone = const_cast<CEm023Body*>(body)->GetBone(EM023_BOLT_JOINT);
  return bone != nullptr ? bone->mpWorld : nullptr;
}

// t is not clamped: 0 is the first joint, 1 the second, and 2.3 lies 1.3 joint distances beyond
// it. On failure `out` is left untouched.
bool CEm023Shell::ArmPoint(int side, float t, FVECTOR* out) const {
  const CEm023Body* body = Body();
  const FMATRIX* a = ArmJoint(body, side, 0);
  const FMATRIX* b = ArmJoint(body, side, 1);
  if (a == nullptr || b == nullptr) return false;
  for (int i = 0; i < 3; ++i) (*out)[i] = a->m[3][i] + (b->m[3][i] - a->m[3][i]) * t;
  out->w = 1.0f;
  return true;
}

CEffectBase* CEm023Shell::Trail(int n) const { return static_cast<CEffectBase*>(mTrail[n].Get()); }

bool CEm023Shell::MakeTrail(int n, int no, const FMATRIX* follow, int linkMode) {
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  CEffectBase* trail = CEffectBase::Create(3, no, &identity, kRateBit);
  mTrail[n] = CWorkRef::Of(trail);
  if (trail == nullptr) return false;
  trail->mEndFlag = 1;
  trail->SetParent(nullptr, follow, linkMode);
  return true;
}

// The slot's former effect is not ended here; call EndTrail first, or nothing in the shell refers
// to it any more.
void CEm023Shell::AdoptTrail(int n, CEffectBase* effect) { mTrail[n] = CWorkRef::Of(effect); }

void CEm023Shell::EndTrail(int n) {
  if (CEffectBase* trail = Trail(n)) trail->RequestKill();
  mTrail[n].Clear();
}

void CEm023Shell::EndTrails() {
  EndTrail(0);
  EndTrail(1);
}

void CEm023Shell::SetShape(int n, uint8_t kind, std::initializer_list<float> values) {
  // Clearing the record first removes values from an earlier shape. Nine floats take bytes 16 to
  // 51, so the record must be large enough for the list.
  uint8_t* record = &mShapes[n * COLLISION_SHAPE_BYTES];
  std::memset(record, 0, COLLISION_SHAPE_BYTES);
  record[0] = kind;
  int at = 16;
  for (float v : values) {
    WriteF32LE(record + at, v);
    at += 4;
  }
}

void CEm023Shell::SetEntry(int n, uint8_t flags, int shape) {
  uint8_t* entry = &mList[n * COLLISION_ENTRY_BYTES];
  entry[0] = flags;
  entry[1] = 0;
  WriteU16LE(entry + 2, static_cast<uint16_t>(shape));
}

void CEm023Shell::FinishSetup() {
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), 3, kEm023AttackStatus, EM023_SHELL_STATUS_ROWS, this,
                  nullptr);
  mStep[0] = 1;
  mStep[1] = 0;
}

bool CEm023Shell::RunStart() {
  if (OwnerLostOrDead()) {
    KillSelf();
    return false;
  }
  UpdateSpeed();
  return true;
}

void CEm023Shell::Attack(uint32_t attribute, int status, uint8_t push) {
  mCollision.mHitMask = attribute;
  // A negative status keeps the one chosen before, which lets defence and probe volumes change the
  // mask alone.
  if (status >= 0) mCollision.SetAttackStatus(status);
  mCollision.mPushWeight = push;
}

void CEm023Shell::Arm(int n, const FMATRIX* on, int frames) {
  mCollision.mSingleTarget = 1;
  const FMATRIX* follow[1] = {on};
  mCollision.SetCollision(n, frames, follow, 1);
}

bool CEm023Shell::Repeat(float* timer, float interval) {
  *timer -= mSpeed;
  // Exactly 0 does not fire yet. The overshoot is dropped: interval 10 at speed 2 counts 8, 6, 4,
  // 2, 0, -2 and fires on the sixth call.
  if (*timer >= 0.0f) return false;
  *timer = interval;
  return true;
}

void CEm023Shell::PlaySe(int se, uint8_t alsoSecond) const {
  FVECTOR at;
  Vu0GetMatrixTrans(&at, &mMatrix);
  UtilPlayEnemySe(static_cast<uint32_t>(se), &at, EM023_ENEMY_ID, 0, alsoSecond);
}

void CEm023Shell::Hum(int se) {
  if (Repeat(&mHumTime, mHumInterval)) PlaySe(se);
}

void CEm023Shell::EndFrame() {
  Vu0GetMatrixTrans(&mPos, &mMatrix);
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

void CEm023Shell::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    // A Run that sets step 2 still finishes its frame; the removal comes with the next Move.
    case 2:
      EndStep();
      break;
    default:
      KillSelf();
      break;
  }
}

void CEm023Shell::EndStep() { KillSelf(); }

void CEm023Shell::OnKillRequest() {
  EndTrails();
  // Volumes may follow matrices stored inside this shell, so they must not outlive it.
  mCollision.ReleaseAll();
}
