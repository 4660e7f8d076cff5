// The shotgun blast.
#include "game/chara/shell/CPl000Shl01.h"

#include <algorithm>
#include <cmath>

#include "game/player/CPlayer.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Fires a shotgun blast as a fan of collision segments, with two spheres near the muzzle for most
// types. Create does the geometry, writing one centre pellet and a random ring around it into
// mShapes. The first Move runs SetUp, which registers those shapes, so they must be filled before
// then; later Moves pass to SegmentFlight. HitFeedback picks the style key by shell type.
constexpr const char* kSource = "game/CPl000Shl01";

// Counts include the centre pellet: 6 means one in the middle and five on the ring.
constexpr int kPelletsByLevel[3] = {6, 8, 10};
// Being negative, it also passes the coneRow < rows check in SetUp without a special case.
constexpr int kNoCone = -1;
// Pellets fill slots 0 to 9 at most, so the spheres in 14 and 15 never overlap them. Both lists
// need at least 16 places.
constexpr int kConeFirst = 14;

struct SBlastType {
  int pelletRow;
  int coneRow;  // kNoCone: no cone volumes
  float coneDistance1, coneRadius1, coneDistance2, coneRadius2;
  uint8_t bigSpark;
};
constexpr SBlastType kTypes[PL000_SHL01_TYPES] = {
    {10, 15, 60, 60, 150, 85, 0},        {11, 16, 60, 60, 150, 85, 0}, {12, kNoCone, 0, 0, 0, 0, 0},
    {13, 17, 90, 90, 250, 135, 1},       {14, 18, 60, 60, 150, 85, 1}, {14, 18, 60, 60, 150, 85, 1},
    {14, 18, 60, 60, 150, 85, 1},        {37, 36, 60, 60, 150, 85, 0}, {63, 62, 60, 60, 150, 85, 0},
};
// The pellets' ring radius lies in [R, 2R).
constexpr float kRingWide = 500.0f;
constexpr float kRingNarrow = 250.0f;

FVECTOR Along(const FVECTOR& from, const FVECTOR& direction, float distance) {
  return FVECTOR{from.x + direction.x * distance, from.y + direction.y * distance, from.z + direction.z * distance,
                 1.0f};
}

}  // namespace

CPl000Shl01* CPl000Shl01::Create(CPlayer* player, const FVECTOR* start, FVECTOR* end, int32_t shotLevel,
                                 uint8_t shellType) {
  // A bad level is clamped and the blast still fires: 5 becomes 2, giving 10 pellets.
  if (!KernelAssert(shotLevel >= 0 && shotLevel <= 2, "(ShotLevel>=0)&&(ShotLevel<=2)", kSource, __LINE__)) {
    shotLevel = std::clamp(shotLevel, 0, 2);
  }
  CPl000Shl01* shell = CreateShell<CPl000Shl01>(player);
  if (shell == nullptr) return nullptr;
  const int pellets = kPelletsByLevel[shotLevel];
  shell->mPellets = pellets;
  shell->mShellType = shellType;
  shell->mStart = *start;
  // Keeps the caller's aim point, since *end is overwritten below with the centre pellet's full
  // reach.
  shell->mEnd = *end;
  // Start and end must differ, or there is no direction to normalise.
  FVECTOR direction{end->x - start->x, end->y - start->y, end->z - start->z, 0.0f};
  Vu0UnitVector(&direction, &direction);
  const FVECTOR reach = Along(*start, direction, PL000_SHL01_REACH);
  *end = reach;

  FMATRIX frame;
  Vu0UnitMatrix(&frame);
  FVECTOR axis = direction;
  FVECTOR hint{100.0f, 100.0f, 100.0f, 0.0f};
  Vu0AxisMatrixZY(&frame, &axis, &hint);
  Pl000WriteSegment(&shell->mShapes[0], reach, *start);
  const float base = shellType == 2 ? kRingWide : kRingNarrow;
  const float startAngle = gMtRandom.GetFloat();
  for (int i = 0; i < pellets - 1; ++i) {
    // Spaces the ring evenly from one shared random angle: with 6 pellets the five outer ones
    // stand 72 degrees apart.
    const float angle = startAngle + static_cast<float>(i) * VU0_TWO_PI / static_cast<float>(pellets - 1);
    // Drawn anew for each pellet, so the ring is uneven: a base of 250 and a draw of 0.5 give 375.
    const float radius = base * (1.0f + gMtRandom.GetFloat());
    const float c = std::cos(angle) * radius;
    const float s = std::sin(angle) * radius;
    // Rows 0 and 1 of the frame are the two axes across the shot, so the ring lies around the
    // reach point, square to the centre pellet.
    const FVECTOR ring{reach.x + c * frame[0][0] + s * frame[1][0], reach.y + c * frame[0][1] + s * frame[1][1],
                       reach.z + c * frame[0][2] + s * frame[1][2], 1.0f};
    // Shape 0 is the centre pellet, hence i + 1.
    Pl000WriteSegment(&shell->mShapes[static_cast<size_t>(i + 1) * COLLISION_SHAPE_BYTES], ring, *start);
  }
  return shell;
}

void CPl000Shl01::SetUp() {
  if (!KernelAssertMsg(mShellType < PL000_SHL01_TYPES, "false", "CPl000Shl01 mShellType Err", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  const SBlastType& type = kTypes[mShellType];
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (!KernelAssert(table != nullptr && type.pelletRow < rows && type.coneRow < rows, "row < rows", kSource,
                    __LINE__)) {
    RequestKill();
    return;
  }
  mLife = 1.0f;
  const CPlayer* main = MainPlayer();
  mBigSpark = static_cast<uint8_t>((main != nullptr && main->mCurForm != 0) || type.bigSpark != 0);
  // The whole table is passed, not one row, because spheres and pellets use different rows in the
  // same pass.
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, table, rows, this, nullptr);
  // As for the hit-scan shot, the scenery only cuts the pellets where they meet it: pushed out
  // of it, a pellet would end (and spark) at a point off its own path.
  mCollision.mPushWeight = 0;
  mCollision.mHitMask = PL000_SHL01_MASK;
  mCollision.mSingleTarget = 1;
  if (type.coneRow != kNoCone) {
    FVECTOR direction{mEnd.x - mStart.x, mEnd.y - mStart.y, mEnd.z - mStart.z, 0.0f};
    Vu0UnitVector(&direction, &direction);
    // The spheres overlap along the shot: for type 0 the near one covers 0 to 120 and the far one
    // 65 to 235.
    const FVECTOR near = Along(mStart, direction, type.coneDistance1);
    const FVECTOR far = Along(mStart, direction, type.coneDistance2);
    Pl000WriteSphere(&mShapes[kConeFirst * COLLISION_SHAPE_BYTES], near.x, near.y, near.z, type.coneRadius1);
    Pl000WriteSphere(&mShapes[(kConeFirst + 1) * COLLISION_SHAPE_BYTES], far.x, far.y, far.z, type.coneRadius2);
    Pl000WriteEntry(&mList[kConeFirst * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, kConeFirst);
    Pl000WriteEntry(&mList[(kConeFirst + 1) * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, kConeFirst + 1);
    mCollision.SetAttackStatus(type.coneRow);
    // One number serves both spheres, in contrast to the pellets, which each take a new one.
    mCollision.NewAttackNo();
    mCollision.SetCollision(kConeFirst, -1, nullptr, 0);
    mCollision.SetCollision(kConeFirst + 1, -1, nullptr, 0);
  }
  // Selected only after the spheres are registered, so that they keep the cone row and the pellets
  // get their own.
  mCollision.SetAttackStatus(type.pelletRow);
  for (int i = 0; i < mPellets; ++i) {
    // Entry i points at shape i, which Create wrote; mPellets must therefore be the count used
    // there.
    Pl000WriteEntry(&mList[i * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0,
                    static_cast<uint16_t>(i));
    // Each pellet has its own attack number: several can hit one body.
    mCollision.NewAttackNo();
    mCollision.SetCollision(i, -1, nullptr, 0);
  }
  mCollision.Update(0, mSpeed);
  mPos = FVECTOR{mStart.x, mStart.y, mStart.z, 1.0f};
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mEnd.x - mStart.x, mEnd.z - mStart.z));
  mLife -= mSpeed;
  // Set last, so the early returns above leave the step at 0 with the kill requested.
  mStep[0] = 1;
}

void CPl000Shl01::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: SetUp(); break;
    case 1: SegmentFlight(&mLife, mBigSpark != 0); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl000Shl01::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  IPl000ShellOwner* face = OwnerStyleFace();
  const SPl000ShellStyle style = face != nullptr ? face->GetShellStyle() : SPl000ShellStyle{};
  const auto limit = [face](uint32_t offset) { return face != nullptr ? face->GetShellParam(offset) : 0.0f; };
  const auto book = [&](uint64_t key) { BookStyle(status, damage, factorA, factorB, killed, key); };
  switch (mShellType) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
      // The count limit is inclusive, and a stale flag of 1 blocks the points whatever the count.
      if (static_cast<float>(style.shotGunShotCount) <= limit(0x300) && style.shotGunStale != 1) book(600);
      break;
    case 2:
      if (static_cast<float>(style.shotGunSpinCount) <= limit(0x304)) book(602);
      break;
    case 3:
      // Types 3 and 8 have no count limit; only the stale flag can withhold their points.
      if (style.shotGunStale != 1) book(603);
      break;
    case 8:
      if (style.shotGunStale != 1) book(608);
      break;
    // Type 7 has no key of its own and takes the base class's handling.
    default: CPl000ShlBase::HitFeedback(status, damage, factorA, factorB, killed); break;
  }
}
