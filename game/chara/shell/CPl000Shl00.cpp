// The hit-scan shot.
#include "game/chara/shell/CPl000Shl00.h"

#include <cstring>

#include "game/player/CPlayer.h"
#include "low/KernelAssert.h"

namespace {

// Fires a gun shot as one collision segment from start to end. Create only stores the arguments;
// the first Move runs SetUp, which checks them, prepares the attack row and registers the segment,
// and later Moves pass to SegmentFlight. A hit comes back through HitFeedback, which books style
// points under a key chosen by shell type.
constexpr const char* kSource = "game/CPl000Shl00";

// Type -> attack row and whether it makes the big spark.
constexpr uint8_t kTypeRow[PL000_SHL00_TYPES] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 7};
constexpr uint8_t kTypeBigSpark[PL000_SHL00_TYPES] = {0, 0, 0, 0, 0, 1, 0, 1, 1, 1};
// A row damage of 50 becomes 60 at level 1 and 75 at level 2.
constexpr float kLevelFactor[3] = {1.0f, 1.2f, 1.5f};

}  // namespace

CPl000Shl00* CPl000Shl00::Create(CPlayer* player, const FVECTOR* start, const FVECTOR* end, uint8_t shellType,
                                 int32_t gunLevel) {
  CPl000Shl00* shell = CreateShell<CPl000Shl00>(player);
  if (shell == nullptr) return nullptr;
  shell->mStart = *start;
  shell->mEnd = *end;
  shell->mShellType = shellType;
  shell->mGunLevel = gunLevel;
  return shell;
}

void CPl000Shl00::SetUp() {
  mPos = FVECTOR{mStart.x, mStart.y, mStart.z, 1.0f};
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mEnd.x - mStart.x, mEnd.z - mStart.z));
  mLife = 1.0f;
  // Has to precede the table lookups below, which are indexed by the type.
  if (!KernelAssertMsg(mShellType < PL000_SHL00_TYPES, "false", "Pl000Shl00 mShellType Err.", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  const CPlayer* main = MainPlayer();
  // Types 5, 7, 8 and 9 make the big spark in any form; the others need the main player's mCurForm
  // to be non-zero.
  mBigSpark = static_cast<uint8_t>((main != nullptr && main->mCurForm != 0) || kTypeBigSpark[mShellType] != 0);
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  const int row = kTypeRow[mShellType];
  if (!KernelAssert(table != nullptr && row < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // The level factor is applied to this copy, so the owner's table keeps its base damage for later
  // shots.
  std::memcpy(&mRow, &table[row], sizeof(mRow));
  // A bad level, unlike a bad type or row, does not kill the shell: it goes on with unscaled
  // damage.
  if (KernelAssertMsg(mGunLevel >= 0 && mGunLevel <= 2, "false", "Pl000Shl00 GunLevel Err.", kSource, __LINE__)) {
    mRow.damage *= kLevelFactor[mGunLevel];
  }
  Pl000WriteEntry(mEntry, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0, 0);
  // The end point is passed before the start, as the shotgun's pellets do.
  Pl000WriteSegment(mShape, mEnd, mStart);
  mCollision.Init(mEntry, sizeof(mEntry), mShape, sizeof(mShape), PL000_SHELL_GROUP, &mRow, 1, this, nullptr);
  // The scenery is only reported, the segment is never pushed out of it.
  mCollision.mPushWeight = 0;
  mCollision.mHitMask = PL000_SHL00_MASK;
  mCollision.mSingleTarget = 1;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mCollision.SetCollision(0, -1, nullptr, 0);
  mCollision.Update(0, mSpeed);
  mLife -= mSpeed;
  mStep[0] = 1;
}

void CPl000Shl00::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: SetUp(); break;
    case 1: SegmentFlight(&mLife, mBigSpark != 0); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl000Shl00::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  IPl000ShellOwner* face = OwnerStyleFace();
  const SPl000ShellStyle style = face != nullptr ? face->GetShellStyle() : SPl000ShellStyle{};
  // Without an owner face every limit reads 0, so only a count of 0 can pass.
  const auto limit = [face](uint32_t offset) { return face != nullptr ? face->GetShellParam(offset) : 0.0f; };
  const auto book = [&](uint64_t key) { BookStyle(status, damage, factorA, factorB, killed, key); };
  switch (mShellType) {
    case 0:
    case 1:
    case 7:
    case 8:
    case 9:
      // The limit is inclusive: with 3, a count of 3 still scores and 4 does not. A stale flag of
      // 1 blocks the points at any count.
      if (static_cast<float>(style.gunShotCount) <= limit(0x2F4) && style.gunStale != 1) book(500);
      break;
    case 3:
      if (static_cast<float>(style.gunStyleShotCount) <= limit(0x2FC)) book(503);
      break;
    case 4:
      if (static_cast<float>(style.gunStyleShotCount) <= limit(0x2F8) && style.gunStyleStale != 1) book(504);
      break;
    case 5: book(505); break;
    default: CPl000ShlBase::HitFeedback(status, damage, factorA, factorB, killed); break;
  }
}
