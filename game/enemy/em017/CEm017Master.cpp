// The group controller: counting, leave to act, special moves, the swap, the alert and the
// dissolving of the group.
#include "game/enemy/em017/CEm017Master.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em017/CEm017.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Steers the group by rebuilding its whole picture every frame and then writing orders into the
// members. Run clears last frame's totals, CountMembers refills them from the enemy list, and
// PickWaiting, GrantPermits and Swap work on that result, so counting has to come first. Orders
// are permits and flags on the members, which their own routines act on later. Only mSeen, mAlert,
// mDissolveTimer and the overflow mark carry over from one frame to the next.
constexpr const char* kSource = "game/CEm017Master";

// Keeps `value` when it is above `least`.
void AtLeast(int32_t* value, int32_t least) { *value = std::max(*value, least); }

}  // namespace

// Returns null when either the start or the end of the pull fails. The identity fields are set
// before the controller joins the enemy list, so a walk of the list never meets it without them.
CEm017Master* CEm017Master::Create() {
  CWorkPull pull;
  CEm017Master* master = pull.Start<CEm017Master>(ENEMY_WORK_LIST);
  if (master == nullptr || !pull.End()) return nullptr;
  master->mOwner = 255;
  master->mKind = ACTOR_KIND_ENEMY;
  master->mId = EM017_CONTROLLER_ID;
  master->mClass = EM017_CONTROLLER_CLASS;
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->AddEnemy(master);
  return master;
}

int CEm017Master::MemberValue(int id) {
  if (const SEm017Kind* kind = Em017Kind(id)) return kind->value;
  KernelAssert(false, "false", kSource, 223);
  return 0;
}

// The class code is the only check before the static cast, which itself verifies nothing, so the
// range must cover exactly the classes derived from CEm017.
CEm017* CEm017Master::AsMember(CNonPlayer* enemy) {
  if (enemy == nullptr || enemy->mClass < 17 || enemy->mClass > 22) return nullptr;
  return static_cast<CEm017*>(enemy);
}

void CEm017Master::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
}

// The first call only sets the fields up; counting starts with the second.
void CEm017Master::Move() {
  UpdateSpeed();
  switch (CWork::mStep[0]) {
    case 0:
      SetupFields();
      break;
    case 1:
      Run();
      break;
    default:
      KernelAssert(false, "false", kSource, 85);
      break;
  }
}

void CEm017Master::SetupFields() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = EM017_CONTROLLER_ID;
  mClass = EM017_CONTROLLER_CLASS;
  std::fill(std::begin(mpReady), std::end(mpReady), nullptr);
  std::fill(std::begin(mReadyTime), std::end(mReadyTime), 0.0f);
  std::fill(std::begin(mpMember), std::end(mpMember), nullptr);
  std::fill(std::begin(mCount), std::end(mCount), 0);
  mpHurt = nullptr;
  mSeen = 0;
  mMemberNum = mBusyNum = mHurtValue = mSpecialLeft = mAlert = mDissolveTimer = 0;
  mActMax = 4;
  CWork::mStep[0] = 1;
}

// Adds to totals that Run has just cleared; calling it twice in a frame would count everybody
// double.
void CEm017Master::CountMembers() {
  CEnemySetCtrl* sets = EmEnemySets();
  if (sets == nullptr) return;
  int best = 0;
  for (CNonPlayer* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
    const uint32_t status = enemy->mStatusFlags;
    if ((status & EM017_STATUS_MEMBER) == 0 || (status & EM017_STATUS_RUNNING) == 0) continue;
    CEm017* member = AsMember(enemy);
    // Another class wearing the member marks is no member.
    if (!KernelAssert(member != nullptr, "false", kSource, 203)) continue;
    const int id = member->mId;
    if (!KernelAssert(id >= EM017_FIRST_ID && id <= EM017_LAST_ID, "false", kSource, 203)) continue;
    ++mCount[id - EM017_FIRST_ID];
    // Stays set after the id-40 members are gone, which lets Run tell a group that lost them from
    // one that never had any.
    if (id == 40) mSeen |= EM017_MASTER_SEEN_40;
    // Members beyond 32 still count in the totals and the hurt value, but get no entry here and so
    // no permit. The overflow is reported once per controller.
    if (mMemberNum < EM017_MASTER_MEMBERS) {
      mpMember[mMemberNum++] = member;
    } else if (!mOverflowReported) {
      mOverflowReported = true;
      KernelAssert(false, "members <= 32", kSource, __LINE__);
    }
    if ((status & EM017_STATUS_BUSY) != 0) ++mBusyNum;
    if ((status & EM017_STATUS_HURT) != 0) {
      const int value = MemberValue(id);
      // Summed as int and capped because the field is one byte: 250 + 10 would otherwise wrap to
      // 4.
      mHurtValue = static_cast<uint8_t>(std::min(mHurtValue + value, 255));
      // Keeps the hurt member of highest value, the first one on a tie. Id 38 is left out because
      // it is the other half of a swap.
      if (value > best && id != 38) {
        best = value;
        mpHurt = member;
      }
      // Run lowers this right after counting, so special moves stay possible for nine frames, the
      // hurt frame included.
      mAlert = 10;
    }
  }
}

// Keeps the four longest waiters sorted by insertion: with 30, 20, 0, 0 a wait of 25 gives 30, 25,
// 20, 0. The comparison is strict, so a tie keeps the earlier member and a wait of 0 is never
// entered.
void CEm017Master::PickWaiting() {
  for (int m = 0; m < mMemberNum; ++m) {
    CEm017* member = mpMember[m];
    if ((member->mStatusFlags & EM017_STATUS_WAITING) == 0 || (member->mStatusFlags & EM017_STATUS_BUSY) != 0) continue;
    for (int slot = 0; slot < EM017_MASTER_READY; ++slot) {
      if (!(member->mWaitTime > mReadyTime[slot])) continue;
      for (int k = EM017_MASTER_READY - 1; k > slot; --k) {
        mpReady[k] = mpReady[k - 1];
        mReadyTime[k] = mReadyTime[k - 1];
      }
      mpReady[slot] = member;
      mReadyTime[slot] = member->mWaitTime;
      break;
    }
  }
}

void CEm017Master::GrantPermits() {
  // Busy members use up places: with a limit of 3 and one busy, only the two longest waiters get
  // leave.
  for (int i = 0; mBusyNum + i < mActMax && i < EM017_MASTER_READY; ++i) {
    CEm017* member = mpReady[i];
    if (member == nullptr) continue;
    AtLeast(&member->mPermit, EM017_PERMIT_MOVE);
    if (mSpecialLeft > 0 && mAlert > 0 && (member->mFlags & EM017_FLAG_SPECIAL_READY) != 0) {
      const float roll = gMtRandom.GetFloat() * 100.0f;
      // A failed roll leaves the ready flag set, so the member rolls again the next time it is
      // granted leave.
      if (member->GetSpecialRate() > roll) {
        --mSpecialLeft;
        AtLeast(&member->mPermit, EM017_PERMIT_SPECIAL);
        member->mFlags &= ~EM017_FLAG_SPECIAL_READY;
      }
    }
  }
}

// Needs a hurt value above 7 and an id-40 member as the chosen hurt one, then takes the first idle
// id-38 member that is ready.
void CEm017Master::Swap() {
  if (mpHurt == nullptr || mHurtValue <= 7) return;
  if (mpHurt->mId != 40 || (mpHurt->mStatusFlags & EM017_STATUS_SWAPPING) != 0) return;
  for (int m = 0; m < mMemberNum; ++m) {
    CEm017* partner = mpMember[m];
    if (partner->mId != 38 || (partner->mStatusFlags & EM017_STATUS_BUSY) != 0 ||
        (partner->mFlags & EM017_FLAG_SWAP_READY) == 0) {
      continue;
    }
    // Both sides are marked at once, so neither can be drawn into a second swap before its own
    // routine starts. Each target is the other's present position, read before either has moved.
    partner->mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_SWAPPING;
    partner->mTargetPos = mpHurt->mPos;
    AtLeast(&partner->mPermit, EM017_PERMIT_SWAP);
    partner->ResetSpecialTimer();
    partner->mFlags &= ~EM017_FLAG_SWAP_READY;
    mpHurt->mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_SWAPPING;
    mpHurt->mTargetPos = partner->mPos;
    AtLeast(&mpHurt->mPermit, EM017_PERMIT_SWAP);
    mpHurt = nullptr;
    return;
  }
}

void CEm017Master::Run() {
  std::fill(std::begin(mCount), std::end(mCount), 0);
  mMemberNum = mBusyNum = mHurtValue = 0;
  mpHurt = nullptr;
  std::fill(std::begin(mpMember), std::end(mpMember), nullptr);
  std::fill(std::begin(mpReady), std::end(mpReady), nullptr);
  std::fill(std::begin(mReadyTime), std::end(mReadyTime), 0.0f);
  mSpecialLeft = 2;
  EmSubSetCameraZone();
  const float difficulty = EmRoutineDifficulty();
  const int value = static_cast<int>(difficulty);
  // 699 allows one member at a time, 700 to 999 two, and 1000 or more three.
  mActMax = value < 700 ? 1 : (value < 1000 ? 2 : 3);
  CountMembers();
  if (mAlert > 0) --mAlert;
  // Must come before the dissolving below, which reads mpMember[0] without a test.
  if (mMemberNum == 0) {
    RequestKill();
    return;
  }
  if ((mSeen & EM017_MASTER_SEEN_40) != 0 && mCount[40 - EM017_FIRST_ID] == 0) {
    // The group dissolves: the first member at once, then one every 30 frames.
    const int left = static_cast<int>(mDissolveTimer) - 1;
    // Worked out as int, so a timer of 0 gives -1 and dismisses at once instead of wrapping to
    // 255. Both returns in this branch skip permits and swaps while the group dissolves.
    if (left > 0) {
      mDissolveTimer = static_cast<uint8_t>(left);
      return;
    }
    mDissolveTimer = 30;
    mpMember[0]->mFlags |= EM017_FLAG_DISMISSED;
    return;
  }
  PickWaiting();
  GrantPermits();
  Swap();
  if (mHurtValue > 7) {
    for (int m = 0; m < mMemberNum; ++m) {
      if (mpMember[m]->mId == 39) AtLeast(&mpMember[m]->mPermit, EM017_PERMIT_ALERT);
    }
  }
}
