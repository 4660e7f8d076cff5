// The pair controller: patterns of roles for the two twin-blade fighters of enemy id 45.
#include "game/enemy/em026/CEm027.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em026/CEm026.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/work/CWorkPull.h"

namespace {

// Hands out roles to a pair of fighters and changes them over time. Each frame RunFrame counts the
// living members and runs down a timer; when it expires, NextPattern picks a row by difficulty and
// ApplyPattern copies its roles and reorders the members. The fighters read the result back by
// their position in the list, so roles and order have to change together. A change in the living
// count ends the current pattern at once.
constexpr float kForever = 999999.0f;
// Each row holds flags, duration and roles by position. kSequence refers to rows by index, so
// inserting one shifts what the sequences select.
constexpr SEm027Pattern kPatterns[EM027_PATTERNS] = {
    {0, kForever, {0x1000, 0x1000, 0, 0}},
    {0, 1800.0f, {0x0012, 0x0012, 0, 0}},
    {0, 1800.0f, {0x0022, 0x0022, 0, 0}},
    {EM027_FLAG_SORT_HP, 1800.0f, {0x0012, 0x0013, 0, 0}},
    {EM027_FLAG_SORT_HP, 1800.0f, {0x0022, 0x0023, 0, 0}},
    {EM027_FLAG_SORT_HP, 1800.0f, {0x0012, 0x0213, 0, 0}},
    {EM027_FLAG_SORT_HP, 1800.0f, {0x0022, 0x0223, 0, 0}},
    {EM027_FLAG_SORT_HP, 1800.0f, {0x0012, 0x0113, 0, 0}},
    {EM027_FLAG_SORT_HP, 1800.0f, {0x0022, 0x0123, 0, 0}},
    {0, kForever, {0x8000, 0x8000, 0, 0}},
};

constexpr uint8_t kSequence[5][2] = {{5, 6}, {5, 6}, {3, 4}, {3, 4}, {1, 2}};

// An empty link counts as zero health, which puts it behind the living when ApplyPattern sorts.
float Vitality(const TWorkRef<CNonPlayer>& link) {
  CNonPlayer* member = link.GetLinked();
  if (member == nullptr) return 0.0f;
  float hp = 0.0f;
  member->GetHp(&hp);
  return hp;
}

}  // namespace

const SEm027Pattern& Em027Pattern(int n) { return kPatterns[n]; }

// A difficulty outside 0 to 4 uses row 0. The return value is the number of patterns in the row.
int Em027Sequence(int difficulty, const uint8_t** patterns) {
  if (difficulty < 0 || difficulty > 4) difficulty = 0;
  *patterns = kSequence[difficulty];
  return 2;
}

CEm027* CEm027::Create(SEnemyCreateData* record, void* package, int variant) {
  CWorkPull pull;
  CEm027* controller = pull.Start<CEm027>(ENEMY_WORK_LIST);
  if (controller == nullptr || !pull.End()) return nullptr;
  if (record != nullptr) controller->mEnemyCreateData = *record;
  controller->mpPackageRec = package;
  controller->mVariant = static_cast<uint8_t>(variant);
  for (TWorkRef<CNonPlayer>& m : controller->mMember) m.Clear();
  return controller;
}

void CEm027::Setup() {
  // Adding one to 255 wraps to 0, so the first call of NextPattern starts at the head of the
  // sequence. The zero timer makes that happen in the first running frame.
  mSeqPos = 255;
  mTimer = 0.0f;
  mPattern = 0;
  mPrevLiveNum = -1;
  mArenaSide = 0;
  CWork::mStep[0] = 1;
}

void CEm027::OnDeath(const SAttackStatus*, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  mState = COM_STATE_FINAL;
  RequestKill();
}

void CEm027::Move() {
  // Step 0 sets up, step 1 runs; any other step rests.
  if (CWork::mStep[0] == 0) {
    Setup();
  } else if (CWork::mStep[0] == 1) {
    RunFrame();
  }
}

void CEm027::RunFrame() {
  UpdateSpeed();
  for (TWorkRef<CNonPlayer>& m : mMember) m.DropGone();
  // A member falls at life stage 2; it leaves the list once it asks for its removal.
  mPrevLiveNum = mLiveNum;
  const int count = std::min<int>(mMemberNum, EM027_MEMBERS);
  int16_t live = 0;
  for (int i = 0; i < count; ++i) {
    const CNonPlayer* member = mMember[i].GetLinked();
    // Stages 2 and 3 keep their place in the list but no longer count; the link is cleared at
    // stage 4.
    if (member != nullptr && CEm026::LifeStageOf(member) < 2) ++live;
  }
  mLiveNum = live;
  if (mLiveNum != mPrevLiveNum) mTimer = 0.0f;
  for (int i = 0; i < count; ++i) {
    const CNonPlayer* member = mMember[i].GetLinked();
    if (member != nullptr && CEm026::LifeStageOf(member) >= 4) mMember[i].Clear();
  }

  // With one or none left and no change, the timer stands still and the pattern stays. When 2
  // becomes 1 the counts differ for one frame, the zeroed timer expires and a last pattern is
  // chosen.
  if (!(mLiveNum <= 1 && mLiveNum == mPrevLiveNum)) {
    mTimer -= mSpeed;
    if (mTimer <= 0.0f) {
      NextPattern();
      UpdateArenaSide();
    }
  }
  if (mLiveNum == 0) RequestKill();
}

void CEm027::NextPattern() {
  int next = 0;
  // Variant 0 sends the survivor away in the frame its count becomes 1; other variants go on
  // through the sequence.
  if (mVariant == 0 && mLiveNum == 1 && mPrevLiveNum != 1) {
    next = EM027_PATTERN_LEAVE;
  } else {
    const uint8_t* sequence = nullptr;
    const int n = Em027Sequence(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), &sequence);
    mSeqPos = static_cast<uint8_t>(mSeqPos + 1);
    if (mSeqPos >= n) mSeqPos = 0;
    next = sequence[mSeqPos];
  }
  ApplyPattern(next);
}

void CEm027::ApplyPattern(int n) {
  const SEm027Pattern& p = kPatterns[n];
  mPattern = static_cast<int16_t>(n);
  mFlags = p.flags;
  mTimer = p.time;
  for (int i = 0; i < EM027_MEMBERS; ++i) mRole[i] = p.role[i];
  // The living first, then (by the pattern's flag) the healthier first; equal entries stay.
  const int count = std::min<int>(mMemberNum, EM027_MEMBERS);
  // Roles belong to positions, so swapping two links swaps their roles. Bringing the living
  // forward gives them the first entries.
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (Vitality(mMember[j]) > 0.0f && !(Vitality(mMember[i]) > 0.0f)) std::swap(mMember[i], mMember[j]);
    }
  }
  if ((mFlags & EM027_FLAG_SORT_HP) != 0) {
    const int live = std::min<int>(mLiveNum, count);
    for (int i = 0; i < live; ++i) {
      for (int j = i + 1; j < live; ++j) {
        // With health 300 and 700 in pattern 3 the links change places: 700 takes role 0x0012 and
        // 300 takes 0x0013.
        if (Vitality(mMember[j]) > Vitality(mMember[i])) std::swap(mMember[i], mMember[j]);
      }
    }
  }
}

void CEm027::UpdateArenaSide() {
  const int room = GetRoomNo();
  if (room != 121 && room != 414 && room != 435) return;
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (player == nullptr) return;
  const float z = player->mPos.z;
  // Picks whichever of z 4000 and 2200 lies farther from the player: at 2500 the distances are
  // 1500 and 300, giving 2; at 3600 they are 400 and 1400, giving 1. A tie gives 1.
  mArenaSide = std::fabs(4000.0f - z) > std::fabs(2200.0f - z) ? 2 : 1;
}
