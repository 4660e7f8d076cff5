// The process of enemy id 38: glides along the room's axes, sends four ground waves when the
// player stands on one of its axis lines (lunging after them at higher levels), summons new
// members and swaps places with a hurt id-40 member.
#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm020Process";
// A corner counts when the player stands within 60 of it and it lies within 1500 of the enemy;
// both tests in Em38OnLine accept the exact limit.
constexpr float kOnLine = 60.0f;
constexpr float kLineReach = 1500.0f;

// The position in the table is the routine number, so slot 7 has to stay the summon that Think38
// starts with ChangeRoutine(7).
constexpr CEm017::RoutineFn kRoutines[EM017_ROUTINES] = {
    &CEm017::ActWait,   nullptr,         &CEm017::Em38Glide, &CEm017::Em38Waves, &CEm017::Em38Special,
    nullptr,            nullptr,         &CEm017::Em38Summon, nullptr,           nullptr,
    &CEm017::ActDropIn, &CEm017::ActSwap, &CEm017::ActLaunch, &CEm017::ActKnockBack};

}  // namespace

// Being dormant stops only the texture scroll; the routine table still runs.
void CEm017::Process38() {
  if (mDormant == 0) mDrawUV.Update(mSpeed);
  RunTable(kRoutines, EM017_ROUTINES, kSource, 112);
}

// The player is on a line when one of the two side corners between enemy and player nearly
// coincides with the player. A player 40 from a corner that is 1200 from the enemy gives true; at
// 61 from it that corner fails.
bool CEm017::Em38OnLine() const {
  CEnemySetCtrl* sets = EmEnemySets();
  // An attack already counted by the set controller blocks this one; without a controller the
  // block is skipped.
  if (sets != nullptr && sets->CountEnemyFlag(EM017_STATUS_ATTACK) > 0) return false;
  const FVECTOR* player = PlayerPos();
  if (player == nullptr) return false;
  FVECTOR corner[2];
  GetSideCorners(&mPos, player, &corner[0], &corner[1]);
  for (const FVECTOR& c : corner) {
    if (Vu0Distance(player, &c) <= kOnLine && Vu0Distance(&c, &mPos) <= kLineReach) return true;
  }
  return false;
}

void CEm017::Think38() {
  const int limit = InGroupRoom() ? 14 : 8;
  CEnemySetCtrl* sets = EmEnemySets();
  const int members = sets != nullptr ? sets->CountEnemyFlag(EM017_STATUS_MEMBER) : 0;
  // A summon needs room in the group and bit 0 of the behaviour. Without a set controller the
  // member count is 0, so the limit never holds it back.
  if (members < limit && (mBehaviour & 1) != 0) {
    // The countdown moves only on thinks that pass the test above, so a full group freezes it
    // where it is.
    --mSummonCount;
    if (mSummonCount <= 0) {
      const SEm017LevelHead& head = Em017LevelLong(38, mLevel)->head;
      // The cast drops the fraction: a base of 3, a spread of 4 and a roll of 0.6 give 3 + 2 = 5
      // thinks until the next summon.
      mSummonCount = static_cast<int8_t>(head.countBase + static_cast<int>(gMtRandom.GetFloat() * head.countSpread));
      ChangeRoutine(7);
      // Leaving here keeps ThinkWeighted from choosing another routine over the summon.
      return;
    }
  }
  ThinkWeighted();
}

void CEm017::Em38Glide() { CornerGlide(false); }

void CEm017::Em38Waves() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      SetRoutineMotion(-1);
      SetSubStep(1);
      [[fallthrough]];
    case 1:
    case 2: {
      const float f = MotionFrame();
      // The window is wider than one frame because the motion need not stop on a whole number;
      // moving to substep 2 keeps the waves from being sent twice inside it.
      if (SubStep() == 1 && f > 1.0f && f < 3.0f) {
        for (int i = 0; i < 4; ++i) {
          if (CEm020Shl00* wave = CEm020Shl00::Create(this, i)) wave->Setup();
        }
        if (mLevel >= 1) {
          // Both corners start at the enemy's own position, which stays the target when there is
          // no player.
          FVECTOR corner[2] = {mPos, mPos};
          if (const FVECTOR* player = PlayerPos()) GetSideCorners(&mPos, player, &corner[0], &corner[1]);
          const FVECTOR& target = gMtRandom.GetFloat() * 100.0f < 50.0f ? corner[0] : corner[1];
          GetDirVector(GetDirIndex(&target), &Velocity());
          // The lunge grows with the level: level 1 uses 0.2 of the direction vector and level 3
          // uses 0.6. Level 0 never gets here and stays in place.
          Velocity().x *= 0.2f * mLevel;
          Velocity().z *= 0.2f * mLevel;
        }
        SetSubStep(2);
      }
      // The direction was fixed when the waves went out, so a player who moves before frame 90 is
      // not followed.
      if (mLevel >= 1 && f > 90.0f && f < 120.0f) {
        EmSubMoveVelocity(mSpeed, this, &Velocity(), 0);
        EmSubSnapToGround(this, 0.0f);
      }
      if (mCharTbl.IsEnd()) ChangeRoutine(0);
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 348);
      break;
  }
}

void CEm017::Em38Special() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    SetSubStep(1);
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 375);
    return;
  }
  if (mCharTbl.IsEnd()) ChangeRoutine(0);
}

void CEm017::Em38Summon() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  switch (SubStep()) {
    case 0: {
      // The slot is tested first so that an effect still running is not replaced and lost.
      if (mEffects[0].IsEmpty()) mEffects[0] = FollowEffect(494, &mTransform.matrix, 0);
      Se(44);
      SetRoutineMotion(-1);
      const SEm017LevelRowLong* row = Em017LevelLong(38, mLevel);
      const float roll = gMtRandom.GetFloat() * 100.0f;
      int id = 38;
      for (int i = 0; i < 3; ++i) {
        // The first threshold above the roll wins, so the row has to rise. With 40, 70 and 90, a
        // roll of 75 picks id 37, and a roll of 95 passes them all and keeps id 38.
        if (roll < row->thresholds[i]) {
          id = 35 + i;
          break;
        }
      }
      SpawnSuccessor(id, 1);
      SetSubStep(1);
      break;
    }
    case 1:
      if (mCharTbl.IsEnd()) ChangeRoutine(0);
      break;
    default:
      KernelAssert(false, "false", kSource, 439);
      break;
  }
}
