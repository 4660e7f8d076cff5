// The one-frame strike.
#include "game/chara/shell/CPl000Shl0f.h"

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl0f";
constexpr uint32_t kMask = 0x30700;

// The effect at `at`, its z axis along `from` -> `to`.
void StrikeEffect(const FVECTOR& at, const FVECTOR& from, const FVECTOR& to) {
  FMATRIX matrix;
  Vu0UnitMatrix(&matrix);
  FVECTOR axis{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
  FVECTOR hint{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0AxisMatrixZY(&matrix, &axis, &hint);
  matrix[3][0] = at.x;
  matrix[3][1] = at.y;
  matrix[3][2] = at.z;
  matrix[3][3] = 1.0f;
  CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_VALUE, PL000_SHL0F_EFFECT, &matrix, 0);
  if (effect != nullptr) effect->mEndFlag = 1;
}

}  // namespace

CPl000Shl0f* CPl000Shl0f::Create(CPlayer* player, const FVECTOR* start, const FVECTOR* end) {
  CPl000Shl0f* shell = CreateShell<CPl000Shl0f>(player);
  if (shell == nullptr) return nullptr;
  // Both points are copied, so the caller's need not outlive the call, but neither pointer may be
  // null.
  shell->mStart = *start;
  shell->mEnd = *end;
  return shell;
}

void CPl000Shl0f::Setup() {
  // At mSpeed 1 the volume is updated here and once more when the life reaches 0; the next Move
  // takes it to -1 and ends the strike.
  mLife = 1.0f;
  mPos = FVECTOR{mStart.x, mStart.y, mStart.z, 1.0f};
  // The yaw follows the horizontal direction from start to end; the height difference plays no
  // part.
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mEnd.x - mStart.x, mEnd.z - mStart.z));
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  // The rows are passed on from PL000_SHL0F_FIRST_ROW, so the table needs at least 32 of them.
  if (!KernelAssert(table != nullptr && PL000_SHL0F_FIRST_ROW < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  Pl000WriteEntry(mEntry, COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteSegment(mShape, mEnd, mStart);
  mCollision.Init(mEntry, sizeof(mEntry), mShape, sizeof(mShape), PL000_SHELL_GROUP, table + PL000_SHL0F_FIRST_ROW,
                  rows - PL000_SHL0F_FIRST_ROW, this, nullptr);
  mCollision.mSingleTarget = 1;
  mCollision.mHitMask = kMask;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  // There is no matrix to follow, because the two points are already in world space.
  mCollision.SetCollision(0, -1, nullptr, 0);
  StrikeEffect(mStart, mStart, mEnd);
  mCollision.Update(0, mSpeed);
  mStep[0] = 1;
}

void CPl000Shl0f::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1: {
      UpdateSpeed();
      mLife -= mSpeed;
      if (mLife >= 0.0f) {
        mCollision.Update(0, mSpeed);
        break;
      }
      // The closing effects sit at each line volume's own end rather than at mEnd, with their z
      // axis pointing back to the start. Volumes of another kind are passed over, since they have
      // no segment end.
      for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
        const CCollision* volume = mCollision.GetVolume(slot);
        if (volume == nullptr || volume->mpShape == nullptr || volume->mpShape[0] != COLLISION_KIND_LINE) continue;
        StrikeEffect(SegmentEnd(volume), mEnd, mStart);
      }
      RequestKill();
      break;
    }
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}
