// The light-station boss: the seven stations, its measures toward them, the think timer and the
// four think rules.
#include <cmath>
#include <cstdlib>

#include "game/core/CGameMediator.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em031/CEm031.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/stage/arena/CStageSetVurazed.h"

namespace {

// Measures the boss and the player against the arena's stations and turns the result into the
// boss's next action. ScanStations copies the stations' lit states and refreshes the nearest
// stations and the target measures, so it has to run before the queries and rules that read them.
// UpdateThinkTimer raises mThinkReady, ThinkRules then lets the first rule that answers put a
// number in mNextAction, and ApplyNextAction passes that number to ChangeAction. Index -1 stands
// for no station throughout, and ValidStation rejects it.
CStageSetVurazed* FindStation(int index) {
  return dynamic_cast<CStageSetVurazed*>(CStageSet::SearchStageSet(index, SSTYPE_VURAZED));
}

bool ValidStation(int index) { return index >= 0 && index < EM031_STATIONS; }

// Height is ignored and the fraction is cut off: offsets of 300 and 400 give 500.
int PlaneDist(float x0, float z0, float x1, float z1) {
  const float dx = x1 - x0;
  const float dz = z1 - z0;
  return std::abs(static_cast<int>(std::sqrt(dx * dx + dz * dz)));
}

// A station index beyond the arena is farther than any measure asks.
constexpr int kNoStationDist = 0x7FFFFFFF;

}  // namespace

// ---- Queries ----

int CEm031::GetNearStation(bool ofPlayer) const {
  if (!ofPlayer) return Em031StationAt(mPos.x, mPos.z);
  const CPlayer* player = EmMainPlayer();
  return player != nullptr ? Em031StationAt(player->mPos.x, player->mPos.z) : -1;
}

int CEm031::GetStationDist(int index, bool ofPlayer) const {
  if (!ValidStation(index)) return kNoStationDist;
  const SEm031Station& s = kEm031Stations[index];
  const CPlayer* player = ofPlayer ? EmMainPlayer() : nullptr;
  if (ofPlayer && player == nullptr) return kNoStationDist;
  const FVECTOR& from = ofPlayer ? player->mPos : mPos;
  return PlaneDist(from.x, from.z, s.outerX, s.outerZ);
}

int CEm031::GetInnerDist(int index) const {
  if (!ValidStation(index)) return kNoStationDist;
  const SEm031Station& s = kEm031Stations[index];
  return PlaneDist(mPos.x, mPos.z, s.innerX, s.innerZ);
}

int16_t CEm031::GetStationAngle(int index) const {
  // A bad index answers 0, the same as straight ahead, while the distance for it is the largest
  // int; callers that need to tell the two apart must check the index.
  if (!ValidStation(index)) return 0;
  const SEm031Station& s = kEm031Stations[index];
  const auto bearing = static_cast<uint16_t>(Vu0Atan2Angle16(s.outerX - mPos.x, s.outerZ - mPos.z));
  return static_cast<int16_t>(SubAngle(bearing, static_cast<uint16_t>(Yaw16())));
}

int16_t CEm031::GetInnerAngle(int index) const {
  if (!ValidStation(index)) return 0;
  const SEm031Station& s = kEm031Stations[index];
  const auto bearing = static_cast<uint16_t>(Vu0Atan2Angle16(s.innerX - mPos.x, s.innerZ - mPos.z));
  return static_cast<int16_t>(SubAngle(bearing, static_cast<uint16_t>(Yaw16())));
}

int CEm031::GetStationDir(int index) const { return EmSubGetDirSector(GetStationAngle(index)); }

int CEm031::GetInnerDir(int index) const { return EmSubGetDirSector(GetInnerAngle(index)); }

// Distance, angle and sector are refreshed together so that they describe the same point. Call it
// again after changing mTargetStation, or the three still belong to the old target.
void CEm031::MeasureTarget(bool inner) {
  if (inner) {
    mTargetDist = static_cast<float>(GetInnerDist(mTargetStation));
    mTargetAngle = GetInnerAngle(mTargetStation);
  } else {
    mTargetDist = static_cast<float>(GetStationDist(mTargetStation));
    mTargetAngle = GetStationAngle(mTargetStation);
  }
  mTargetDir = static_cast<uint8_t>(EmSubGetDirSector(mTargetAngle));
}

bool CEm031::IsStationLit(int index) const { return ValidStation(index) && mStationLit[index] != 0; }

int CEm031::FindDarkNeighbour() const {
  if (!ValidStation(mOwnStation)) return -1;
  const int16_t* list = kEm031Stations[mOwnStation].neighbours;
  // The search runs from the last slot down, so with slots 5 and 2 both dark slot 5 wins. Negative
  // entries are empty slots.
  for (int i = 5; i >= 0; --i) {
    if (list[i] < 0) continue;
    if (!IsStationLit(list[i])) return list[i];
  }
  return -1;
}

void CEm031::PutOutStation(int index) {
  // This changes the stage object alone; mStationLit keeps the old value until the next
  // ScanStations.
  if (CStageSetVurazed* station = FindStation(index)) station->mLit = 0;
}

bool CEm031::IsAllStationsLit() const {
  // In the final state, or while mCanStun is 0, the answer is no however many stations are lit.
  if (mState == COM_STATE_FINAL || mCanStun == 0) return false;
  for (uint8_t lit : mStationLit) {
    if (lit == 0) return false;
  }
  return true;
}

bool CEm031::IsOnLitStation() const {
  return mState != COM_STATE_FINAL && mCanStun != 0 && mCanStationStun != 0 && IsStationLit(mOwnStation) &&
         GetStationDist(mOwnStation) <= 400;
}

// ---- The scan ----

void CEm031::ScanStations() {
  // Saved before the recount, so that the two counts can be compared to notice a change.
  mLitCountPrev = mLitCount;
  int16_t count = 0;
  for (int i = 0; i < EM031_STATIONS; ++i) {
    CStageSetVurazed* station = FindStation(i);
    if (station == nullptr) continue;  // keeps its last state
    mStationLit[i] = station->mLit;
    station->mBoss = this;
    // A station that was not found keeps its old mStationLit but is left out of the count, so the
    // count can be lower than the number of lit flags.
    if (station->mLit != 0) ++count;
  }
  mLitCount = count;
  mOwnStation = GetNearStation(false);
  mPlayerStation = GetNearStation(true);
  // The boss or the target may have changed since the last scan; mTargetInner keeps the measure on
  // the same one of the station's two points.
  MeasureTarget(mTargetInner != 0);
}

// ---- The think timer ----

void CEm031::UpdateThinkTimer() {
  if ((mActionFlags & EM031_FLAG_BUSY) != 0 || mThinkReady != 0) return;
  // The timer runs at 1 with full health, 1.5 at half and close to 2 near zero. A dark player
  // station triples that, and sharing the station triples it again: at half health 1.5 becomes 4.5
  // and then 13.5.
  float rate = (1.0f - mHpRatio) + 1.0f;
  if (IsPlayerStationDark()) {
    rate *= 3.0f;
    if (mPlayerStation == mOwnStation) rate *= 3.0f;
  }
  if (CountDownByRate(&mThinkTimer, rate, 0.0f)) mThinkReady = 1;
}

void CEm031::ResetThinkTimer() { mThinkTimer = kEm031ThinkTime[mLevelTier >= 0 && mLevelTier < EM031_TIERS ? mLevelTier : 0]; }

// ---- The rules ----

bool CEm031::ThinkRules() {
  mNextAction = -1;
  // The order is the priority, since the first rule to return true stops the rest. Escape and
  // stance may answer at any time; chase and general wait for the timer.
  const bool decided = ThinkEscape() || (mThinkReady != 0 && ThinkChase()) || ThinkStance() ||
                       (mThinkReady != 0 && ThinkGeneral());
  if (decided) {
    mThinkReady = 0;
    ResetThinkTimer();
  }
  return decided;
}

bool CEm031::ApplyNextAction() {
  // A rule can return true and leave -1 here. ThinkAndApply then reports false, although
  // ThinkRules has already restarted the timer.
  if (mNextAction < 0 || mNextAction >= EM031_ACTIONS) {
    mNextAction = -1;
    return false;
  }
  ChangeAction(mNextAction);
  mNextAction = -1;
  return true;
}

bool CEm031::ThinkAndApply() { return ThinkRules() && ApplyNextAction(); }

bool CEm031::ThinkEscape() {
  if (!IsStationLit(mOwnStation)) return false;
  const int dark = FindDarkNeighbour();
  if (dark < 0) return false;
  mTargetStation = dark;
  MeasureTarget(false);
  static constexpr int16_t kByDir[6] = {30, 32, 33, 33, 34, 34};
  // The sector picks the move toward the dark neighbour: 0 gives 30, 1 gives 32, 2 and 3 give 33,
  // 4 and 5 give 34. A sector outside the table is treated as 0.
  mNextAction = kByDir[mTargetDir < 6 ? mTargetDir : 0];
  return true;
}

bool CEm031::ThinkChase() {
  if (!IsPlayerStationDark() || mPlayerStation == mOwnStation) return false;
  if (mHeightBand == 1) {
    // Out of reach above: only a player aiming from its gun stance is answered.
    if (PlayerInGunStance()) mNextAction = EM031_ACT_ANTI_AIR;
  } else {
    mNextAction = 31;
  }
  // Returns true even when no action was set, so a player above who is not in gun stance uses up
  // this think and the later rules are not asked.
  return true;
}

bool CEm031::ThinkStance() {
  if ((mActionFlags & EM031_FLAG_STANCE) != 0 || IsStationLit(mOwnStation) || IsPlayerStationDark()) return false;
  CalcPlayerFacing();
  const CPlayer* player = EmMainPlayer();
  const bool attacking = player != nullptr && player->GetAttackId() != 0;
  // The unsigned cast admits 0 to 0x6000, up to 135 degrees; a negative facing such as -1 turns
  // into 0xFFFF and fails.
  const bool inFront = (mDirCode & 1) == 0 && static_cast<uint16_t>(mPlayerFacing) <= 0x6000;
  if (attacking && mStance == 0 && mThinkTimer >= 180.0f && inFront) {
    mNextAction = 22;
    return true;
  }
  if (attacking && mStance == 1 && mThinkTimer >= 130.0f && inFront) {
    mNextAction = 21;
    return true;
  }
  // mThinkTimer counts down, so a high value means the last decision was recent. With no attack to
  // answer, 175 gives action 20, 100 gives 19, and below 70 this rule stays quiet.
  if (mThinkTimer >= 170.0f) {
    mNextAction = 20;
    return true;
  }
  if (mThinkTimer >= 70.0f) {
    mNextAction = 19;
    return true;
  }
  return false;
}

bool CEm031::ThinkGeneral() {
  if (!IsPlayerStationDark()) {
    if (mLitCount == 1) {
      mNextAction = EM031_ACT_ERUPTION;
      return true;
    }
    // Prefers the station opposite the player if it is dark. Failing that, the loop takes the
    // lowest-numbered dark station whose opposite is lit, and the centre if there is none.
    if (mPlayerStation >= 0 && mPlayerStation < EM031_CENTRE &&
        !IsStationLit(kEm031Stations[mPlayerStation].opposite)) {
      mTargetStation = kEm031Stations[mPlayerStation].opposite;
      mOtherStation = mPlayerStation;
    } else {
      int chosen = -1;
      for (int c = 0; c < EM031_CENTRE && chosen < 0; ++c) {
        if (!IsStationLit(c) && IsStationLit(kEm031Stations[c].opposite)) chosen = c;
      }
      if (chosen >= 0) {
        mTargetStation = chosen;
        mOtherStation = kEm031Stations[chosen].opposite;
      } else {
        mTargetStation = EM031_CENTRE;
        mOtherStation = mPlayerStation;
      }
    }
    MeasureTarget(true);
    if (mTargetStation == mOwnStation && mTargetDist <= 100.0f) {
      mNextAction = EM031_ACT_THROW;
    } else {
      // Makes later scans go on measuring to the inner point, where the throw needs the boss to be
      // within 100.
      mTargetInner = 1;
      mNextAction = (mTargetDir & 1) != 0 ? 14 : 13;
    }
    return true;
  }
  if (mHeightBand == 1 && PlayerInGunStance()) {
    mNextAction = EM031_ACT_ANTI_AIR;
  } else if (mDistBand <= 1) {
    mNextAction = (mDirCode & 1) != 0 ? static_cast<int>(EM031_ACT_COUNTER)
                                      : static_cast<int>(kEm031CloseAttack[mLevelTier][GetHpQuarter()]);
  } else if (mDistBand == 2) {
    mNextAction = mAction == 30 || mAction == 31 ? 28 : 27;
  } else {
    mNextAction = EM031_ACT_CHARGE;
  }
  return true;
}
