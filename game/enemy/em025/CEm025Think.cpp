// The chained boss: what it does next when an action ends, the idle wait and the attack choice.
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em025/CEm025.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"

namespace {

// Decides what the boss does between actions. Think serves pending requests first, then a turn
// toward or away from the player's side, then a rattle or regrowth, and otherwise starts the idle
// action. ActIdle runs down a wait and a short pause before SelectAttack, which starts an attack
// or goes back to Think. A running combo, marked by mComboActive, skips the turn, the choice and
// the wait. GetSector stores the weight column that SelectAttack uses, so mSectorRow must be 1 to
// 5 by then.
constexpr float kTurnRate = 0.02727077f;

// Think choice weights (idle, rattle, regrowth) by level index in phase 0; later phases only idle.
constexpr float kThinkPhase0[4][3] = {{50, 50, 0}, {60, 40, 0}, {75, 25, 0}, {90, 10, 0}};
constexpr float kThinkLater[3] = {100, 0, 0};
// Armour thresholds {part 0, part 1, part 2, body left, body right} by phase band.
constexpr int kArmorThreshold[2][5] = {{13, 13, 13, 4, 4}, {10, 10, 10, 3, 3}};

struct SWaitRate {
  float distance;
  float rate;
};
constexpr SWaitRate kWaitRate[4][4] = {{{0, 6}, {1000, 8}, {2000, 10}, {3000, 12}},
                                       {{0, 8}, {1000, 10}, {2000, 12}, {3000, 16}},
                                       {{0, 10}, {1000, 13}, {2000, 20}, {3000, 25}},
                                       {{0, 20}, {1000, 25}, {2000, 30}, {3000, 40}}};
// Pause frames and their weights in phases 0, 1, 2, by level index.
constexpr float kPauseFrames[5] = {0, 4, 8, 12, 16};
constexpr float kPauseWeight[4][3][5] = {
    {{10, 10, 20, 20, 40}, {10, 20, 20, 40, 10}, {20, 20, 40, 10, 10}},
    {{10, 10, 20, 40, 20}, {10, 20, 40, 20, 10}, {30, 40, 20, 10, 0}},
    {{10, 10, 30, 40, 10}, {10, 20, 40, 30, 0}, {30, 40, 30, 0, 0}},
    {{10, 20, 30, 40, 0}, {20, 40, 30, 10, 0}, {40, 30, 20, 10, 0}},
};

}  // namespace

// Pins the body to the arena centre and resets the idle timers on every call, whichever action
// follows.
void CEm025::Think(int frames) {
  mBodyMtx[3][0] = EM025_ARENA_CENTRE.x;
  mBodyMtx[3][1] = EM025_ARENA_CENTRE.y;
  mBodyMtx[3][2] = EM025_ARENA_CENTRE.z;
  mColorNo = 0;
  mMotionSpeed = 1.0f;
  const int row = LevelRow();
  mWaitTimer = kEm025WaitTime.value[row];
  mWaitPause = 0.0f;
  mWaitStep = 0;

  // The lead turn outranks the chain break. The flags are only read here, so both stay set for the
  // code that handles them.
  if (mReqLeadTurn != 0) {
    StartAction(EM025_ACT_LEAD_TURN);
    return;
  }
  if (mReqChainBreak != 0) {
    StartAction(EM025_ACT_CHAIN_BREAK);
    return;
  }

  const FVECTOR player = PlayerPos();
  FMATRIX inverse;
  Vu0InverseMatrix(&inverse, &mBodyMtx);
  // u is the player's direction in the body's frame and q the player's position in it. A w of 0
  // keeps the body's translation out of u.
  FVECTOR d{player.x - EM025_ARENA_CENTRE.x, player.y - EM025_ARENA_CENTRE.y, player.z - EM025_ARENA_CENTRE.z, 0.0f};
  Vu0NormalizeSelf(&d);
  d.w = 0.0f;
  FVECTOR u;
  Vu0ApplyMatrix(&u, &inverse, &d);
  FVECTOR q;
  Vu0ApplyMatrix(&q, &inverse, &player);
  const float facing = mBodyMtx[2][0];

  if (mComboActive == 0) {
    // The angles are 18 and 22.5 degrees, so the limits are about 0.309 and 0.383.
    const float sinA = std::sin(0.3141593f);
    const float sinB = std::sin(0.3926991f);
    int turn = 0;  // 1 turn A, 2 turn B
    // Above 500 damage the turn goes the opposite way and needs the player at least 18 degrees
    // aside. With u.x -0.5 and facing 0, damage 600 gives turn A and damage 100 gives turn B. The
    // facing limits stop repeated turns in one direction.
    if (mDamageWindow > 500.0f) {
      if (u.x < -sinA && facing < sinB) {
        turn = 1;
      } else if (u.x > sinA && facing > -sinB) {
        turn = 2;
      }
    } else if (q.x < 0.0f && facing > -sinB) {
      turn = 2;
    } else if (q.x > 0.0f && facing < sinB) {
      turn = 1;
    }
    if (turn != 0) {
      mTurnRate = turn == 1 ? -kTurnRate : kTurnRate;
      SetMotionAll(turn == 1 ? 2 : 3);
      CWork::mStep[1] = EM025_ACT_TURN;
      return;
    }

    const float* weights = mPhase == 0 ? kThinkPhase0[GetLevelIndex()] : kThinkLater;
    int r = UtilRandomPick(3, weights);
    // The regrowth weight is 0 in every row, so this flag is what brings regrowth about.
    if (mRegrowForced != 0) r = 2;
    if (r == 2) {
      // Regrowth needs at least one place with enough broken armour: in phase 0 a part with 12
      // does not count and one with 13 does. If none qualifies, the request is dropped, its timer
      // restarts and the boss idles.
      const int* threshold = kArmorThreshold[mPhase == 2 ? 1 : 0];
      bool any = false;
      for (int k = 0; k < EM025_PARTS; ++k) any = any || mArmorBroken[EM025_ARMOR_PART + k] >= threshold[k];
      any = any || mArmorBroken[EM025_ARMOR_LEFT] >= threshold[3] || mArmorBroken[EM025_ARMOR_RIGHT] >= threshold[4];
      if (!any) {
        r = 0;
        mRegrowForced = 0;
        mRegrowTimer = kEm025RegrowTime.value[row];
      }
    }
    if (r == 1) {
      StartAction(EM025_ACT_RATTLE);
      return;
    }
    if (r == 2) {
      StartAction(EM025_ACT_REGROW);
      return;
    }
  }

  // Idle.
  SetMotionAllEx(0, frames);
  CWork::mStep[1] = EM025_ACT_IDLE;
  mPartMotionHold = 0;
  mInvulnerableHold = 0;
  mAimFadeIn = 1;
}

void CEm025::ActIdle() {
  const int lead = GetLeadPosition();
  if (lead < 0 || mPartAlive[lead] == 0) {
    // Think tests this request first, so the lead turn starts within the same call.
    mReqLeadTurn = 1;
    Think(255);
    return;
  }
  // Between the attacks of a combo only the pause is waited out.
  if (mComboActive != 0) mWaitTimer = 0.0f;
  switch (mWaitStep) {
    case 0:
      // The timer falls faster the farther away the player is: at level index 1 and distance 2500
      // it loses 12 a frame at mSpeed 1.
      mWaitTimer -= GetWaitRate() * mSpeed;
      if (mWaitTimer <= 0.0f) {
        mWaitTimer = 0.0f;
        mWaitStep = 1;
        mWaitPause = GetWaitPause();
      }
      break;
    case 1:
      mWaitPause -= mSpeed;
      if (mWaitPause <= 0.0f) {
        // Reset before SelectAttack, which may start another action.
        mWaitStep = 0;
        SelectAttack();
      }
      break;
    default:
      mWaitStep = 0;
      break;
  }
}

float CEm025::GetWaitRate() const {
  const FVECTOR player = PlayerPos();
  const FVECTOR d{player.x - EM025_ARENA_CENTRE.x, player.y - EM025_ARENA_CENTRE.y, player.z - EM025_ARENA_CENTRE.z, 0.0f};
  const float distance = Vu0Length(&d);
  float rate = 1.0f;
  // The last entry below the distance wins, so the entries must ascend. Exactly 1000 still takes
  // the first rate, and the default of 1 remains only at distance 0.
  for (const SWaitRate& entry : kWaitRate[GetLevelIndex()]) {
    if (entry.distance < distance) rate = entry.rate;
  }
  return rate;
}

float CEm025::GetWaitPause() const {
  const int phase = mPhase < 0 || mPhase > 2 ? 0 : mPhase;
  return kPauseFrames[UtilRandomPick(5, kPauseWeight[GetLevelIndex()][phase])];
}

int CEm025::GetSector() {
  const FVECTOR player = PlayerPos();
  FMATRIX inverse;
  Vu0InverseMatrix(&inverse, &mBodyMtx);
  FVECTOR q;
  Vu0ApplyMatrix(&q, &inverse, &player);
  const FVECTOR q3{q.x, q.y, q.z, 0.0f};
  const float c = Vu0Length(&q3);
  const float e = c > 0.0f ? q.x / c : 0.0f;
  // 31 half degrees, so the middle sector reaches 15.5 degrees to each side and s is about 0.267.
  // At distance 800 with q.x 300, e is 0.375, giving sector 1 and row 2.
  const float s = std::sin(31.0f * 0.008726646f);
  int sector;
  auto side = [&](int base) { return e < -s ? base : (e > s ? base + 1 : base + 2); };
  if (c < 900.0f) {
    sector = side(0);
  } else if (c < 1200.0f) {
    sector = side(3);
  } else {
    sector = q.z < 1400.0f ? 6 : 7;
  }
  // Rows count from 1. The two nearer rings share rows 1 to 3, and the far sectors use 4 and 5.
  static constexpr int kRow[8] = {3, 2, 1, 3, 2, 1, 4, 5};
  mSectorRow = kRow[mSector];
  mSector = sector;
  return sector;
}

void CEm025::SelectAttack() {
  int i = 0;  // set by the pick or by the combo below
  if (mComboActive == 0) {
    float weights[20];
    const auto& row = kEm025Attacks[LevelRow()];
    for (int n = 0; n < 20; ++n) weights[n] = row[n].weight[mSectorRow - 1];
    i = UtilRandomPick(20, weights);
    // Entries 0 to 11 are single attacks and the rest start combos: a pick of 14 means combo row
    // 2. Position -1 becomes 0 in the block below.
    if (i >= 12) {
      mComboActive = 1;
      mComboRow = i - 12;
      mComboPos = -1;
    }
  }
  if (mComboActive != 0) {
    ++mComboPos;
    // A combo ends at a negative entry or after four attacks, and Think then chooses afresh.
    i = mComboPos < 4 ? kEm025Combos[mComboRow][mComboPos] : -1;
    if (i < 0) {
      mComboActive = 0;
      mComboRow = mComboPos = 0;
      Think(255);
      return;
    }
  }
  int code = kEm025Attacks[LevelRow()][i].code;
  // A forced counter replaces single attacks only; a running combo keeps its order.
  if (mComboActive == 0 && mForceCounter != 0) code = 0;
  if (code > 11) {
    Think(255);
    return;
  }
  StartAttackCode(code);
}
