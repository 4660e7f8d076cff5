// The process of enemy id 37: glides along the diagonals, fires four shots when the player
// stands on one of its diagonals and now and then raises a field that heals the group.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Master.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm019Process";
// How near the player must be to a diagonal corner to count as standing on the line.
constexpr float kOnLine = 60.0f;
constexpr float kHealRange = 800.0f;

// The position is the routine number: 2 glides, 3 shoots, 4 heals. A null entry has no handler for
// this enemy, so ChangeRoutine must not be given its number.
constexpr CEm017::RoutineFn kRoutines[EM017_ROUTINES] = {
    &CEm017::ActWait,   nullptr, &CEm017::Em37Glide, &CEm017::Em37Shoot, &CEm017::Em37Heal,
    nullptr,            nullptr, nullptr,            nullptr,            nullptr,
    &CEm017::ActDropIn, nullptr, &CEm017::ActLaunch, &CEm017::ActKnockBack};

// An identity matrix on the floor under the member.
FMATRIX FloorMatrix(CEm017* e) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  // Row 3 holds the translation; the height is the ground's, not the member's own.
  m[3][0] = e->mPos.x;
  m[3][1] = EmSubGetGroundHeight(e);
  m[3][2] = e->mPos.z;
  return m;
}

}  // namespace

void CEm017::Process37() { RunTable(kRoutines, EM017_ROUTINES, kSource, 103); }

// Refuses while any counted enemy carries the attack mark, which keeps shooting and healing from
// overlapping within the group; without an enemy set that test is skipped. Otherwise the player
// must be within kOnLine of either corner that GetDiagCorners returns for the two positions.
bool CEm017::Em37OnDiagonal() const {
  CEnemySetCtrl* sets = EmEnemySets();
  if (sets != nullptr && sets->CountEnemyFlag(EM017_STATUS_ATTACK) > 0) return false;
  const FVECTOR* player = PlayerPos();
  if (player == nullptr) return false;
  FVECTOR corner[2];
  GetDiagCorners(&mPos, player, &corner[0], &corner[1]);
  return Vu0Distance(player, &corner[0]) <= kOnLine || Vu0Distance(player, &corner[1]) <= kOnLine;
}

void CEm017::Em37Glide() { CornerGlide(true); }

// The shots run on their own once created; this routine only times the sounds, motion and effect
// around them. The waits of 80, 20 and 220 units add up to 320 before the return to routine 0.
void CEm017::Em37Shoot() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      for (int i = 0; i < 4; ++i) {
        // Create only stores the index and level, so Setup must be called here. The index selects
        // the diagonal, and a shot that could not be created is simply left out.
        if (CEm019Shl00* shot = CEm019Shl00::Create(this, i, mLevel)) shot->Setup();
      }
      Se(35);
      mTimer = 80.0f;
      SetSubStep(1);
      [[fallthrough]];
    case 1:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        Se(46);
        mTimer = 20.0f;
        SetSubStep(2);
      }
      break;
    case 2:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        SetRoutineMotion(-1);
        if (mEffects[0].IsEmpty()) mEffects[0] = FollowEffect(504, mpBoneMatrix[7], 0);
        mTimer = 220.0f;
        SetSubStep(3);
      }
      break;
    case 3:
      if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(0);
      break;
    default:
      KernelAssert(false, "false", kSource, 315);
      break;
  }
}

void CEm017::Em37Heal() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  // Hurt this frame (taken before the field heals its owner).
  const bool hurt = mHpPrev > Hp();
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      if (mEffects[1].IsEmpty()) {
        const FMATRIX m = FloorMatrix(this);
        mEffects[1] = CEffectBase::Create(3, 495, &m, 0x10);
      }
      SetSubStep(1);
      [[fallthrough]];
    case 1:
    // Both sub-steps heal, so healing starts on the first frame. Sub-step 1 differs only in
    // waiting for motion frame 60 to 62 to play the sound once.
    case 2: {
      if (SubStep() == 1) {
        const float f = MotionFrame();
        if (f > 60.0f && f < 62.0f) {
          Se(38);
          SetSubStep(2);
        }
      }
      // Added every frame to each member in range, without scaling by mSpeed: 100 frames at 3.0
      // restore up to 300, and at 0.5 up to 50.
      const float gain = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4 ? 0.5f : 3.0f;
      if (CEnemySetCtrl* sets = EmEnemySets()) {
        for (CNonPlayer* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
          // The field's owner is a member too: its own mark is set only at the end of its frame.
          if ((enemy->mStatusFlags & EM017_STATUS_MEMBER) == 0 && enemy != this) continue;
          CEm017* member = CEm017Master::AsMember(enemy);
          // Another class wearing the member mark is no member to heal.
          if (!KernelAssert(member != nullptr, "false", kSource, __LINE__)) continue;
          // The bound is exclusive. The owner is at distance 0 and so heals itself as well.
          if (!(Vu0Distance(&member->mPos, &mPos) < kHealRange)) continue;
          // Capped at the maximum: with a maximum of 1000, 998 + 3 becomes 1000.
          member->mDamageResult.hp = std::min(member->mDamageResult.hp + gain, member->mHpMax);
          // The cooldown belongs to the healer, not to the member healed. The first member reached
          // while it is 0 gets the mark effect, and the rest get none until it is back at 0.
          if (mHealCooldown == 0) {
            mHealCooldown = 60;
            if (CEffectBase* mark = CEffectBase::Create(3, 496, nullptr, 0x10)) {
              mark->SetParent(nullptr, &member->mTransform.matrix, 1);
            }
          }
        }
      }
      // Damage cuts the field short just as the end of the motion does. Healing stops at once,
      // while the field's effect stays for 10 more units under the closing effect before it is
      // killed.
      if (mCharTbl.IsEnd() || hurt) {
        const FMATRIX m = FloorMatrix(this);
        CEffectBase::Create(3, 576, &m, 0x10);
        mTimer = 10.0f;
        SetSubStep(3);
      }
      break;
    }
    case 3:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mEffects[1].Kill();
        ChangeRoutine(0);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 412);
      break;
  }
}
