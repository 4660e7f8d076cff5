// The light-station boss's action table and its ground actions: fall, idle, the swing chains, the
// stances, the lunges, the anti-air spit and the counter.
#include <algorithm>

#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"

namespace {

// The ground actions here are step machines: Step() holds the phase, the running motion table
// gives the timing through Frame() and TablesEnded(), and a handler ends by changing the action. A
// handler that serves several action numbers reads mAction to find its variant, so the action
// table, the data rows and the step values have to agree. Swings, lunges and the spit end through
// BackToIdleWithReturn, whose flag makes idle leap to the centre before it thinks again. The
// counter goes straight to idle, or into a swing chain if it hit the player.
constexpr uint32_t kRate = 0x10;

}  // namespace

// The position is the action number, and shared handlers compute with it: action 8 makes ActSwing
// read row 3. Moving an entry therefore changes behaviour as well as order.
const CEm031::ActionFn CEm031::kActions[EM031_ACTIONS] = {
    nullptr,                   // 0
    &CEm031::ActFall,          // 1
    &CEm031::ActIdle,          // 2
    nullptr,                   // 3
    nullptr,                   // 4
    &CEm031::ActSwing,         // 5
    &CEm031::ActSwing,         // 6
    &CEm031::ActSwing,         // 7
    &CEm031::ActSwing,         // 8
    &CEm031::ActSwing,         // 9
    &CEm031::ActSwing,         // 10
    nullptr,                   // 11
    nullptr,                   // 12
    &CEm031::ActLeapStation,   // 13
    &CEm031::ActLeapStation,   // 14
    &CEm031::ActEruption,      // 15
    &CEm031::ActLeapCentre,    // 16
    &CEm031::ActLeapCentre,    // 17
    &CEm031::ActLeapCentre,    // 18
    &CEm031::ActStance,        // 19
    &CEm031::ActStance,        // 20
    &CEm031::ActStance,        // 21
    &CEm031::ActStance,        // 22
    &CEm031::ActCharge,        // 23
    &CEm031::ActDeath,         // 24
    &CEm031::ActFlinch,        // 25
    &CEm031::ActFlinch,        // 26
    &CEm031::ActLunge,         // 27
    &CEm031::ActLunge,         // 28
    &CEm031::ActThrow,         // 29
    &CEm031::ActDodgeFront,    // 30
    &CEm031::ActDodgeFront,    // 31
    &CEm031::ActDodge,         // 32
    &CEm031::ActDodge,         // 33
    &CEm031::ActDodge,         // 34
    &CEm031::ActStunLight,     // 35
    &CEm031::ActStunStation,   // 36
    &CEm031::ActAntiAir,       // 37
    &CEm031::ActCounter,       // 38
};

void CEm031::SetSwitches(uint8_t on) {
  mGroundCheck = mCanFlinch = mCanDie = mCanStun = mCanStationStun = on;
}

// The flag is consumed by the first step of ActIdle, which turns it into a leap unless the boss
// already stands on the centre station.
void CEm031::BackToIdleWithReturn() {
  ChangeAction(EM031_ACT_IDLE);
  mReturnToCentre = 1;
}

// ---- 1: fall ----

void CEm031::ActFall() {
  mRootMotion = 0;
  switch (Step()) {
    case 0:
      SetTable(9);
      // A fifth of the entry speed, directed against it: a side speed of 10 gets an acceleration
      // of -2 and is used up after five steps.
      mAccelSide = -0.2f * mSpeedSide;
      mAccelFwd = -0.2f * mSpeedFwd;
      mLimitSide = mLimitFwd = 0.0f;
      mGravity = -25.0f;
      mLimitFall = -25.0f;
      // Flinch, death and both stuns stay off during the fall; the landing below turns them on
      // again.
      SetSwitches(0);
      Step() = 1;
      [[fallthrough]];
    case 1:
      MoveByVelocity();
      MoveVertical();
      if (IsOnGround()) {
        SetTable(10);
        ZeroMotion();
        SetSwitches(1);
        Step() = 2;
      }
      break;
    default:
      if (TablesEnded()) ChangeAction(EM031_ACT_IDLE);
      break;
  }
}

// ---- 2: idle ----

void CEm031::ActIdle() {
  mRootMotion = 0;
  if (Step() == 0) {
    // An idle table that is already playing is left alone, so re-entering idle does not restart
    // the motion.
    if (mTable != 0) SetTable(0);
    ShowGlow(false);
    SetSwitches(1);
    ZeroMotion();
    Step() = 1;
    if (mReturnToCentre != 0) {
      mReturnToCentre = 0;
      if (mOwnStation != EM031_CENTRE) {
        mTargetStation = EM031_CENTRE;
        // Must follow the choice of station, because the direction tested below belongs to that
        // target.
        MeasureTarget(false);
        mTargetInner = 0;
        // An odd direction picks 14, the backward leap, and an even one 13. With mTargetInner at
        // zero the leap ends in idle and not in a throw.
        ChangeAction((mTargetDir & 1) != 0 ? 14 : 13);
        return;
      }
    }
  }
  TurnToPlayer(0x100);
  if (ThinkRules() && ApplyNextAction()) return;
  MoveByVelocity();
}

// ---- 5 to 10: the swing chains ----

namespace {

// A swing: its table, the frame from which it chains on and the action it chains to (0: none, it
// ends in idle with return), and the frame windows in which it turns 0x400 toward the player.
struct SSwingRow {
  uint8_t table;
  float chainFrame;
  uint8_t chainAction;
  // A window of -1 to -1 is unused: no frame from zero upward falls inside it.
  float turn[2][2];
};

// Actions 5 to 10; the chains are 5 = 41; 6 = 3, 42; 7 = 3, 4, 5.
constexpr SSwingRow kSwings[6] = {
    {41, 0.0f, 0, {{5.0f, 18.0f}, {-1.0f, -1.0f}}},   {3, 22.0f, 8, {{5.0f, 18.0f}, {-1.0f, -1.0f}}},
    {3, 22.0f, 9, {{5.0f, 18.0f}, {-1.0f, -1.0f}}},   {42, 0.0f, 0, {{25.0f, 37.0f}, {80.0f, 108.0f}}},
    {4, 39.0f, 10, {{25.0f, 37.0f}, {80.0f, 108.0f}}}, {5, 0.0f, 0, {{44.0f, 63.0f}, {-1.0f, -1.0f}}},
};

}  // namespace

// Action 7, for example, plays table 3 until frame 22, becomes action 9 with table 4 until frame
// 39, then action 10 with table 5, which runs to its end.
void CEm031::ActSwing() {
  mActionFlags |= EM031_FLAG_BUSY;
  const SSwingRow& row = kSwings[mAction - EM031_ACT_SWING];
  switch (Step()) {
    case 0:
      SetTable(row.table);
      // Rows with a chain action wait for their frame in step 1; the others skip to step 2 and
      // wait for the table's end.
      Step() = row.chainAction != 0 ? 1 : 2;
      ShowGlow(true);
      mGroundCheck = 1;
      break;
    case 1:
      if (Frame() >= row.chainFrame) {
        ChangeAction(row.chainAction);
        return;
      }
      break;
    default:
      if (TablesEnded()) {
        BackToIdleWithReturn();
        return;
      }
      break;
  }
  const float f = Frame();
  for (const auto& window : row.turn) {
    if (f >= window[0] && f <= window[1]) TurnToPlayer(0x400);
  }
}

// ---- 19 to 22: stances ----

void CEm031::ActStance() {
  mActionFlags |= EM031_FLAG_STANCE;
  const int index = mAction - EM031_ACT_STANCE;
  if (Step() == 0) {
    SetTable(kEm031StanceTable[index]);
    Step() = 1;
    return;
  }
  // Thinking starts only once the variant's window has passed: action 20 plays table 26 and waits
  // until frame 100. If no rule answers before the table ends, the stance falls back to idle.
  if (Frame() >= kEm031StanceWindow[index] && ThinkRules()) {
    ApplyNextAction();
    return;
  }
  TurnToPlayer(0x400);
  if (TablesEnded()) ChangeAction(EM031_ACT_IDLE);
}

// ---- 27, 28: lunges ----

void CEm031::ActLunge() {
  mActionFlags |= EM031_FLAG_BUSY;
  mRootMotion = 0;
  if (Step() == 0) {
    SetTable(mAction == 27 ? 35 : 36);
    ShowGlow(true);
    ZeroMotion();
    TurnToPlayer(0x1000, true);
    Step() = 1;
  }
  if (Step() <= 1) {
    if (Frame() >= 31.0f) {
      Step() = 2;
      // Moving to step 2 first makes this a single effect, although the frame condition stays true
      // afterwards.
      if (CEffectBase* e = CEffectBase::Create(3, 659, nullptr, kRate)) e->SetParent(nullptr, JointMatrix(0), 0);
    }
  } else if (TablesEnded()) {
    BackToIdleWithReturn();
    return;
  }
  const float f = Frame();
  // Aiming stops at frame 20, while the forward run lasts until 33, so the later part of the lunge
  // keeps its heading.
  if (f >= 17.0f && f <= 20.0f) TurnToPlayer(0x800);
  if (f >= 17.0f && f < 33.0f) {
    // The speed grows with the player's distance: 4 up to 150, 9 at 200, and 12 from 230 on, each
    // times the boss's scale.
    mSpeedFwd = mScale[0] * std::clamp((mPlayerDist - 150.0f) * 0.1f + 4.0f, 4.0f, 12.0f);
  } else if (f >= 70.0f && f < 96.0f) {
    mSpeedFwd = mScale[0] * 0.6f;
  } else {
    mSpeedSide = mSpeedY = mSpeedFwd = 0.0f;
  }
  MoveByVelocity();
}

// ---- 37: anti-air spit ----

void CEm031::CreateHandEffect() {
  // At most one hand effect is held at a time; while the handle is filled, another call does
  // nothing.
  if (!mHandEffect.IsEmpty()) return;
  CEffectBase* hand = CEffectBase::Create(3, 864, nullptr, kRate);
  if (hand != nullptr) hand->SetParent(nullptr, JointMatrix(13), 0);
  mHandEffect = hand;
}

FVECTOR CEm031::JointPosition(int index) const {
  FVECTOR at = mPos;
  // Without a matrix for the joint, the result is the boss's own position.
  if (const FMATRIX* m = JointMatrix(index)) Vu0GetMatrixTrans(&at, m);
  at.w = 1.0f;
  return at;
}

void CEm031::ActAntiAir() {
  mActionFlags |= EM031_FLAG_BUSY;
  switch (Step()) {
    case 0:
      SetTable(46);
      // Limits the turning at the end of this method: the boss follows the player only until these
      // 16 units have run down.
      mTimer = 16.0f;
      CreateHandEffect();
      ShowGlow(true);
      Step() = 2;
      break;
    case 2:
      if (!TablesEnded()) break;
      SetTable(52);
      Step() = 3;
      [[fallthrough]];
    case 3:
      if (Frame() >= 36.0f) {
        // The shell starts at joint 13, where the hand effect sits; the effect itself is removed
        // from frame 38 on.
        CEm031Shl00::Create(this, 1, Yaw16(), JointPosition(13));
        Step() = 4;
      }
      break;
    case 4:
      if (Frame() >= 38.0f) {
        RemoveHandEffect();
        Step() = 5;
      }
      break;
    default:
      if (TablesEnded()) {
        BackToIdleWithReturn();
        return;
      }
      break;
  }
  MoveByVelocity();
  if (!CountDownByRate(&mTimer, 1.0f, 0.0f)) TurnToPlayer(0x400);
}

// ---- 38: counter ----

bool CEm031::SelectCounterFollowUp() {
  // Zero means no follow-up, and the counter then plays out. Tier 2 in the last vitality quarter
  // gives 6, a swing chain.
  const int action = kEm031CounterFollowUp[mLevelTier][GetHpQuarter()];
  if (action == 0) return false;
  ChangeAction(action);
  return true;
}

void CEm031::ActCounter() {
  mActionFlags |= EM031_FLAG_BUSY;
  if (Step() == 0) {
    SetTable(53);
    // Cleared at the start so that a blow landed by an earlier action cannot trigger the
    // follow-up; OnDamageGiven sets it.
    mAttackLanded = 0;
    ShowGlow(true);
    mGroundCheck = 1;
    Step() = 1;
  } else {
    if (Frame() >= 50.0f && mAttackLanded != 0 && SelectCounterFollowUp()) return;
    if (TablesEnded()) {
      ChangeAction(EM031_ACT_IDLE);
      return;
    }
    if (Frame() < 9.0f) Turn(0x1000);
  }
  MoveByVelocity();
}
