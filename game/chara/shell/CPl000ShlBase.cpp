/*
 * Gives the shells their shared steps: writing collision records, following the owner, aiming,
 * travelling, blasting, placing on the ground and handling effects. A step moves mPos, a matrix
 * build carries it into mMatrix, and linked effects and volumes follow that matrix, so it has to
 * be rebuilt before the collision update. Timers and travel scale with mSpeed, which must be
 * refreshed earlier in the frame. The owner is held through a handle and looked up at each use,
 * because it may go before the shell does.
 */
#include "game/chara/shell/CPl000ShlBase.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em011/CEm011.h"
#include "game/enemy/em014/CEm014.h"
#include "game/enemy/em016/CEm016.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Writes 16 bytes; the fourth float is 1 whatever p.w holds.
void WritePoint(uint8_t* at, const FVECTOR& p) {
  WriteF32LE(at, p.x);
  WriteF32LE(at + 4, p.y);
  WriteF32LE(at + 8, p.z);
  WriteF32LE(at + 12, 1.0f);
}

// The whole record is cleared first, so a reused buffer leaves no old values in the fields a kind
// does not write. Byte 0 holds the kind, which PutSegmentSparks reads back.
void ClearRecord(uint8_t* record, uint8_t kind) {
  for (uint32_t i = 0; i < COLLISION_SHAPE_BYTES; ++i) record[i] = 0;
  record[0] = kind;
}

}  // namespace

// The centre goes to byte 16 and the radius to byte 32, where the other two kinds keep their
// second point.
void Pl000WriteSphere(uint8_t* record, float x, float y, float z, float radius) {
  ClearRecord(record, COLLISION_KIND_SPHERE);
  WritePoint(record + 16, FVECTOR{x, y, z, 1.0f});
  WriteF32LE(record + 32, radius);
}

void Pl000WriteSegment(uint8_t* record, const FVECTOR& first, const FVECTOR& second) {
  ClearRecord(record, COLLISION_KIND_LINE);
  WritePoint(record + 16, first);
  WritePoint(record + 32, second);
}

// Laid out like a segment, with the radius after the second point at byte 48.
void Pl000WriteCapsule(uint8_t* record, const FVECTOR& first, const FVECTOR& second, float radius) {
  ClearRecord(record, COLLISION_KIND_CAPSULE);
  WritePoint(record + 16, first);
  WritePoint(record + 32, second);
  WriteF32LE(record + 48, radius);
}

// The shape is an index of a record, not a byte offset: 1 names the record that starts at
// COLLISION_SHAPE_BYTES.
void Pl000WriteEntry(uint8_t* entry, uint8_t flags, uint8_t joint, uint16_t shape) {
  entry[0] = flags;
  entry[1] = joint;
  WriteU16LE(entry + 2, shape);
}

// Entry 0 is the contact sphere and entry 1 the attack sphere, the order that ArmPairCollision and
// the callers of ResultOf rely on.
SPl000PairCollision Pl000SpherePair(float height, float contactRadius, float attackRadius) {
  SPl000PairCollision c{};
  Pl000WriteEntry(&c.list[0], COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteEntry(&c.list[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 1);
  Pl000WriteSphere(&c.shapes[0], 0.0f, height, 0.0f, contactRadius);
  Pl000WriteSphere(&c.shapes[COLLISION_SHAPE_BYTES], 0.0f, height, 0.0f, attackRadius);
  return c;
}

CPlayer* CPl000ShlBase::MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// Identity is copied once and does not follow later changes of the owner. A null owner leaves
// those fields as they are, but the kind is still set.
void CPl000ShlBase::TakeOwner(CPlayer* owner, uint8_t actorKind) {
  mPlayer = CPlayerHandle::Of(owner);
  if (owner != nullptr) {
    mOwner = owner->mOwner;
    mId = owner->mId;
    mClass = owner->mClass;
  }
  mKind = actorKind;
}

// An owner whose kill has been requested counts as gone already, so callers need only test for
// null.
CPlayer* CPl000ShlBase::GetPlayer() const {
  CPlayer* player = mPlayer.Get();
  if (player == nullptr) return nullptr;
  const int32_t state = player->GetLifeState();
  return state == WORK_STATE_KILL_REQUESTED || state == WORK_STATE_DEAD ? nullptr : player;
}

// Called at the start of Move. On false the kill is already requested and the caller has to return
// at once.
bool CPl000ShlBase::KeepOwner() {
  if (GetPlayer() != nullptr) return true;
  RequestKill();
  return false;
}

void CPl000ShlBase::OnDamageGiven(const SAttackStatus* status, IActor* damaged) {
  if (CPlayer* player = GetPlayer(); player != nullptr) player->OnDamageGiven(status, damaged);
}

void CPl000ShlBase::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                                uint8_t killed) {
  if (CPlayer* player = GetPlayer(); player != nullptr) player->HitFeedback(status, damage, factorA, factorB, killed);
}

// Needs the status row for its style time, so a null row books nothing. The player's method takes
// the key before the killed flag, the reverse of the order here.
void CPl000ShlBase::BookStyle(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed, uint64_t key) {
  CPlayer* player = GetPlayer();
  if (player == nullptr || status == nullptr) return;
  player->AddStylishPoint(status, damage, factorA, factorB, key, killed, status->styleTime, false);
}

CPl000ShlBase::~CPl000ShlBase() = default;

// Null both when the owner is gone and when it does not implement the interface.
IPl000ShellOwner* CPl000ShlBase::OwnerStyleFace() const { return dynamic_cast<IPl000ShellOwner*>(GetPlayer()); }

// Expects a list with entries 0 and 1, and mMatrix already built, since both volumes follow it.
// Attack row 0 is the first of the rows passed in, so callers add their own first row to the
// table.
void CPl000ShlBase::ArmPairCollision(const uint8_t* list, uint32_t listSize, const uint8_t* shapes, uint32_t shapesSize,
                                     const SAttackStatus* rows, int count, uint32_t hitMask) {
  mCollision.Init(list, listSize, shapes, shapesSize, PL000_SHELL_GROUP, rows, count, this, nullptr);
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mCollision.mHitMask = hitMask;
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
}

const SAttackStatus* CPl000ShlBase::OwnerAttackTable(int* count) const {
  // Uses the bare handle, not GetPlayer, so an owner whose kill is only requested still gives its
  // table. Without a player the count is 0 and the result null.
  CPlayer* player = mPlayer.Get();
  *count = player != nullptr ? player->mAttackTableCount[0] : 0;
  return player != nullptr ? player->mpAttackTable[0] : nullptr;
}

CEffectBase* CPl000ShlBase::AttachEffect(int kind, int no, const FMATRIX* matrix, int linkMode, bool stopAtOnce) {
  CEffectBase* effect = CEffectBase::Create(kind, no, nullptr, 0);
  if (effect == nullptr) return nullptr;
  // The effect keeps a pointer to the matrix and moves with it, so the matrix must live until
  // ReleaseEffect cuts the link.
  effect->mpParentMatrix = matrix;
  effect->mLinkMode = linkMode;
  if (stopAtOnce) effect->mEndFlag = 1;
  return effect;
}

// Clears dead references in every slot, but drops a release mark only once its effect is gone or
// has ended. A marked slot whose effect is still playing keeps both.
void CPl000ShlBase::CleanEffectSlots(SPl000EffectSlot* slots, int count) {
  for (int i = 0; i < count; ++i) {
    SPl000EffectSlot& slot = slots[i];
    const CEffectBase* effect = slot.effect.Get();
    if (effect == nullptr) slot.effect.Clear();
    if (slot.release != 1) continue;
    if (effect == nullptr) {
      slot.release = 0;
    } else if (effect->IsEnd()) {
      slot.release = 0;
      slot.effect.Clear();
    }
  }
}

// The caller's reference is emptied first, so a second call finds nothing and does no harm.
void CPl000ShlBase::ReleaseEffect(CEffectRef* effect) {
  CEffectBase* e = effect->Get();
  effect->Clear();
  if (e == nullptr) return;
  // The end flag makes a value end the children it spawned as well: they were handed this
  // shell's matrix, which goes with the shell, and a looping child would otherwise never end.
  e->mEndFlag = 1;
  if (!e->IsEnd()) e->RequestKill();
  e->mpParentMatrix = nullptr;
  e->mLinkMode = EFFECT_LINK_WHOLE;
}

void CPl000ShlBase::ReleaseEffectSlots(SPl000EffectSlot* slots, int count, bool byFlag) {
  for (int i = 0; i < count; ++i) {
    SPl000EffectSlot& slot = slots[i];
    if (slot.effect.Get() == nullptr) slot.effect.Clear();
    // With byFlag only the slots marked 1 are let go; without it all are, marked or not.
    if (byFlag && slot.release != 1) continue;
    ReleaseEffect(&slot.effect);
    slot.release = 0;
  }
}

// Aims at a point the given distance ahead of the reference, at the height of start: reference at
// the origin, yaw 0 and distance 1000 give x 0, z 1000. A lock-on target close enough to that line
// replaces the point. test3D lets height count in the angle test, snap3D lets the aim take the
// target's height. Without a reference the point is measured from start and nothing is snapped to.
// The direction is a unit vector from origin, which may differ from start.
void CPl000ShlBase::AimForward(CPlayer* reference, const FVECTOR& start, int16_t yaw, float distance, bool test3D,
                               bool snap3D, const FVECTOR& origin, FVECTOR* direction) {
  FVECTOR aim = reference != nullptr ? reference->mPos : start;
  aim.x += Vu0SinAngle16(yaw) * distance;
  aim.z += Vu0CosAngle16(yaw) * distance;
  aim.y = start.y;
  aim.w = 1.0f;
  FVECTOR target{};
  if (reference != nullptr && reference->GetLockOnPos(&target)) {
    const FVECTOR ahead{aim.x - start.x, aim.y - start.y, aim.z - start.z, 0.0f};
    const FVECTOR toTarget{target.x - start.x, test3D ? target.y - start.y : 0.0f, target.z - start.z, 0.0f};
    const float cosine = Vu0VectorCos(&ahead, &toTarget);
    // The target has to be in front as well as inside the cone, so one behind is refused whatever
    // the limit.
    if (cosine > 0.0f && cosine > PL000_AIM_SNAP_COS) {
      aim.x = target.x;
      aim.z = target.z;
      if (snap3D) aim.y = target.y;
    }
  }
  const FVECTOR toAim{aim.x - origin.x, aim.y - origin.y, aim.z - origin.z, 0.0f};
  Vu0UnitVector(direction, &toAim);
  direction->w = 0.0f;
}

// Runs a blast through mStep[1], which must be 0 on entry: effect and release of the flight
// volumes, one call without volumes, arming, then the countdown. The collision list must have an
// entry 2 for the blast volume. At the end mStep[0] becomes endStep, and what follows is up to the
// caller.
void CPl000ShlBase::BlastStep(float* timer, int effect, int row, int sound, int soundSet, uint8_t endStep) {
  switch (mStep[1]) {
    case 0: {
      FMATRIX at;
      Vu0UnitMatrix(&at);
      at[3][0] = mPos.x;
      at[3][1] = mPos.y;
      at[3][2] = mPos.z;
      CEffectBase::CreateStd(EFFECT_KIND_VALUE, effect, &at);
      mCollision.ReleaseAll();
      mStep[1] = 1;
      break;
    }
    case 1: mStep[1] = 2; break;
    case 2: {
      *timer = 3.0f;
      mCollision.SetAttackStatus(row);
      mCollision.NewAttackNo();
      const FMATRIX* follow[1] = {&mMatrix};
      mCollision.SetCollision(2, -1, follow, 1);
      PlaySound(sound, soundSet, mPos);
      mStep[1] = 3;
      break;
    }
    default:
      *timer -= mSpeed;
      // Set to 3 and counted down by mSpeed 1, the timer falls below zero on the fourth call after
      // arming.
      if (*timer < 0.0f) {
        mCollision.ReleaseAll();
        mStep[0] = endStep;
      }
      break;
  }
  mCollision.Update(0, mSpeed);
}

void CPl000ShlBase::SegmentFlight(float* life, bool bigSpark) {
  UpdateSpeed();
  *life -= mSpeed;
  if (*life >= 0.0f) {
    mCollision.Update(0, mSpeed);
    return;
  }
  // The sparks are placed from the live volumes, so this comes before the kill request, on which a
  // subclass may release them.
  PutSegmentSparks(bigSpark ? 50 : 10, true);
  RequestKill();
}

void CPl000ShlBase::PutSegmentSparks(int no, bool contactOnly) {
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    const CCollision* volume = mCollision.GetVolume(slot);
    // Only line records have a segment end to put a spark at; empty slots and other kinds are
    // skipped.
    if (volume == nullptr || volume->mpShape == nullptr || volume->mpShape[0] != COLLISION_KIND_LINE) continue;
    if (contactOnly && (volume->mResult & PL000_RESULT_CONTACT) == 0) continue;
    FMATRIX at;
    Vu0UnitMatrix(&at);
    const FVECTOR& end = SegmentEnd(volume);
    at[3][0] = end.x;
    at[3][1] = end.y;
    at[3][2] = end.z;
    CEffectBase::CreateStd(EFFECT_KIND_VALUE, no, &at);
  }
}

// Turns about y only and then writes mPos over the translation. Nothing updates the matrix by
// itself, so call it after each change of mPos or yaw.
void CPl000ShlBase::BuildYawMatrix(int16_t yaw) {
  Vu0UnitMatrix(&mMatrix);
  Vu0RotMatrixY(&mMatrix, &mMatrix, static_cast<float>(yaw) * VU0_RAD_PER_ANGLE16);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}

void CPl000ShlBase::PlaySound(int number, int soundSet, const FVECTOR& position) const {
  gMseGrm.PlaySlotSe3d(number, position, soundSet);
}

namespace {

// Rooms whose floor the waves take from the main player's stored floor height.
constexpr int kStoredFloorRooms[] = {103, 112, 113, 212, 216};
constexpr float kProbeAbove = 20.0f;
constexpr float kBelowGround = 10.0f;
constexpr float kOwnerHeightRange = 50.0f;
constexpr float kStoredFloorRange = 100.0f;

bool InStoredFloorRoom() {
  const int room = GetRoomNo();
  return std::find(std::begin(kStoredFloorRooms), std::end(kStoredFloorRooms), room) != std::end(kStoredFloorRooms);
}

}  // namespace

// Takes only the bone's position; the offset is turned by yaw, not by the bone's rotation. An
// offset of (0, 50, 50) at a quarter turn (s 1, c 0) lands 50 along x and 50 up.
FVECTOR CPl000ShlBase::OffsetFromBone(const FMATRIX* bone, int16_t yaw, const FVECTOR& offset) {
  const float s = Vu0SinAngle16(yaw);
  const float c = Vu0CosAngle16(yaw);
  return FVECTOR{(*bone)[3][0] + offset.x * c + offset.z * s, (*bone)[3][1] + offset.y,
                 (*bone)[3][2] - offset.x * s + offset.z * c, 1.0f};
}

// False has two meanings for the shell's state: with no main player or no ground nothing has been
// written, while a missing owner or a height more than 50 from the owner's is found after mPos,
// mYaw and the direction are set.
bool CPl000ShlBase::PlaceOnGround(const FMATRIX* bone, int16_t yaw, const FVECTOR& offset, float aimDistance,
                                  bool test3D, FVECTOR* direction) {
  CPlayer* owner = GetPlayer();
  CPlayer* main = MainPlayer();
  // The height of the offset is left out here; it only raises the start of the ground probe below.
  FVECTOR start = OffsetFromBone(bone, yaw, FVECTOR{offset.x, 0.0f, offset.z, 1.0f});
  if (InStoredFloorRoom()) {
    if (main == nullptr) return false;
    start.y = main->mFloorHeight;
  } else {
    const FVECTOR from{start.x, (*bone)[3][1] + kProbeAbove + offset.y, start.z, 1.0f};
    FVECTOR ground{};
    SCollisionPoly poly{};
    if (!CPlayer::ProbeGround(&from, &ground, &poly)) return false;
    start.y = ground.y - kBelowGround;
  }
  mPos = start;
  mYaw = yaw;
  AimForward(main, start, yaw, aimDistance, test3D, false, start, direction);
  direction->y = 0.0f;
  return owner != nullptr && std::abs(start.y - owner->mPos.y) <= kOwnerHeightRange;
}

void CPl000ShlBase::KeepStoredFloor() {
  if (!InStoredFloorRoom()) return;
  const CPlayer* main = MainPlayer();
  // The limit keeps a wave from jumping to a floor far above or below it: with the stored floor at
  // 0, a wave at 80 is set down on it and one at 150 stays.
  if (main != nullptr && std::abs(main->mFloorHeight - mPos.y) <= kStoredFloorRange) mPos.y = main->mFloorHeight;
}

// The distance is the square of v times mSpeed, so v 3 moves 9 units a frame at mSpeed 1. The
// direction must be a unit vector for that to hold. Without flying the height is left alone.
void CPl000ShlBase::Travel(float* v, float growth, float cap, const FVECTOR& direction, bool flying) {
  *v = std::min(*v + growth * mSpeed, cap);
  const float step = *v * *v * mSpeed;
  mPos.x += direction.x * step;
  mPos.z += direction.z * step;
  if (flying) mPos.y += direction.y * step;
}

// Looks for the entry number given to SetCollision, which is not the slot index. The first match
// answers, and an entry without a volume reads as 0, the same as no hit.
uint32_t CPl000ShlBase::ResultOf(int entry) const {
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    const CCollision* volume = mCollision.GetVolume(slot);
    if (volume != nullptr && mCollision.GetNumber(slot) == entry) return volume->mResult;
  }
  return 0;
}

// All volumes of the entry share the one new number, which lets them strike a body they have
// already hit. Other entries keep theirs.
void CPl000ShlBase::RenewAttackNo(int entry) {
  const int16_t number = mCollision.NewAttackNo();
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    CCollision* volume = mCollision.GetVolume(slot);
    if (volume != nullptr && mCollision.GetNumber(slot) == entry) volume->mAttackNo = number;
  }
}

// Only enemies qualify, and an id that is not listed may be carried, so one that must not be needs
// a case here.
bool CPl000ShlBase::CanCarry(IActor* target) {
  if (target == nullptr || target->mKind != ACTOR_KIND_ENEMY) return false;
  auto* enemy = dynamic_cast<CNonPlayer*>(target);
  switch (target->mId) {
    case 26: {
      auto* death = dynamic_cast<CNonPlayerDeath*>(target);
      return death != nullptr && death->IsModelShown() != 0;
    }
    case 27: case 30: case 42: case 43: case 44: case 49: case 52: case 53: case 55:
    case 58: case 59: case 60: case 61: case 62:
      return false;
    // A failed cast allows carrying here, whereas for 26, 32 and 34 it refuses.
    case 29: return enemy == nullptr || !CEm011::IsGuardOn(enemy);
    case 32: {
      auto* em = dynamic_cast<CEm014*>(target);
      return em != nullptr && em->IsGrabbable();
    }
    case 34: {
      auto* em = dynamic_cast<CEm016*>(target);
      return em != nullptr && em->IsGrabbable();
    }
    default: return true;
  }
}
