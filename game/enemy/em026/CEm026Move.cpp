// The twin-blade fighter's action table and its movement, guard and reaction actions.
#include <algorithm>
#include <cmath>

#include "game/enemy/em026/CEm026.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/core/CGameMediator.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CMotion.h"

// Runs the fighter's basic actions as small step machines: a handler starts its motion table at
// step 0, moves on when a table, frame, timer or ground test is met, and usually ends by returning
// to action 2, the stand. The position in this table is the action number, and shared handlers
// read mActionNo to choose their variant, so moving an entry also changes the behaviour inside its
// handler. Numbers with nullptr have no handler to call. Velocities, the two timers and the on/off
// flags are shared between actions, so one that switches a flag off relies on a later step or
// action to restore it.
const CEm026::ActionFn CEm026::kActions[EM026_ACTIONS] = {
    &CEm026::ActTurn,        &CEm026::ActDrop,         &CEm026::ActStand,         &CEm026::ActWalk,
    &CEm026::ActWalk,        &CEm026::ActSideWalk,     &CEm026::ActSideWalk,      &CEm026::ActSideWalk,
    &CEm026::ActSideWalk,    &CEm026::ActSideWalk,     &CEm026::ActSideWalk,      &CEm026::ActLeap,
    &CEm026::ActDash,        &CEm026::ActDash,         &CEm026::ActDash,          &CEm026::ActDash,
    nullptr,                 &CEm026::ActJump,         nullptr,                   nullptr,
    nullptr,                 &CEm026::ActGuard,        &CEm026::ActGuardBlow,     &CEm026::ActGuard,
    &CEm026::ActGuardBlow,   nullptr,                  &CEm026::ActGuardBlow,     &CEm026::ActGuardBroken,
    &CEm026::ActGuardBroken, &CEm026::ActGuardBroken,  &CEm026::ActRecoil,        &CEm026::ActRecoil,
    &CEm026::ActRecoil,      &CEm026::ActRecoil,       &CEm026::ActRecoil,        &CEm026::ActRecoil,
    &CEm026::ActDisarmed,    &CEm026::ActFlinch,       &CEm026::ActFlinch,        &CEm026::ActDeath,
    nullptr,                 nullptr,                  &CEm026::ActSlash,         &CEm026::ActSlash,
    &CEm026::ActSlash,       &CEm026::ActSlash,        &CEm026::ActDashSlash,     &CEm026::ActDashSlash,
    &CEm026::ActDashSlash,   &CEm026::ActDashSlash,    &CEm026::ActCharge,        &CEm026::ActCharge,
    &CEm026::ActSlam,        &CEm026::ActSlam,         &CEm026::ActSlam,          &CEm026::ActRising,
    &CEm026::ActPlunge,      &CEm026::ActBarrage,      &CEm026::ActBarrage,       &CEm026::ActLedge,
    &CEm026::ActLedge,       &CEm026::ActFade,         &CEm026::ActFade,          &CEm026::ActEscape,
    &CEm026::ActArena,       &CEm026::ActPlunge,
};

namespace {

// One dash: ax/az speed it up to limitX/limitZ, run is the shortest time at speed, and
// brakeX/brakeZ bring it back to rest. The turn field is an index into turnSteps, not an angle,
// and interruptFrom is the frame given to CheckInterrupt during the recovery.
struct SDash {
  int16_t table[4];  // start, run, stop, recover
  float ax, az;
  float limitX, limitZ;
  float run;
  float brakeX, brakeZ;
  int turn;
  float interruptFrom;
};
// Rows follow actions 12 to 15: forward, back, then the two sides. A brake must have the opposite
// sign to its limit; 1.4285714 takes a speed of 25 to rest in 17.5 units of time. Only the side
// dashes keep turning toward the player.
constexpr SDash kDash[4] = {
    {{6, 7, 8, 9}, 0.0f, 5.0f, 0.0f, 25.0f, 9.0f, 0.0f, -1.4285714f, 0, 72.0f},
    {{10, 11, 12, 13}, 0.0f, -5.0f, 0.0f, -25.0f, 9.0f, 0.0f, 1.4285714f, 0, 30.0f},
    {{14, 15, 16, 17}, 5.0f, 0.0f, 25.0f, 0.0f, 9.0f, -1.4285714f, 0.0f, 4, 29.0f},
    {{18, 19, 20, 21}, -5.0f, 0.0f, -25.0f, 0.0f, 9.0f, 1.4285714f, 0.0f, 4, 29.0f},
};

// The rise and the fall have separate accelerations and limits. There is no vertical limit for the
// rise, because RunJump supplies one itself.
struct SJump {
  int turn;
  int16_t table[4];  // take-off, rise, fall, land
  float vy;
  float riseAy, riseAx, riseAz, riseLimitX, riseLimitZ;
  float fallAy, fallLimitY, fallAx, fallAz, fallLimitX, fallLimitZ;
};
// Under constant acceleration the forward jump climbs about 417 (50 squared over 6), and the float
// about 1600 (40 squared over 1). The escape needs the float, since it has to pass a height of
// 960.
constexpr SJump kJumps[2] = {
    {0, {22, 23, 24, 25}, 50.0f, -3.0f, 0.0f, 12.0f, 0.0f, 12.0f, -3.0f, -25.0f, 0.0f, 12.0f, 0.0f, 12.0f},  // forward
    {4, {22, 23, 24, 25}, 40.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, -20.0f, 0.0f, 0.0f, 0.0f, 0.0f},     // float
};

// Side walks: velocity (x, z) by parameter t for 5-7 and 8-10.
constexpr float kSideWalk[2][3][2] = {
    {{1.3902439f, 0.0f}, {1.0426829f, 0.6274510f}, {1.0426829f, -0.9097222f}},
    {{-2.1710527f, 0.0f}, {-1.6282895f, 0.6274510f}, {-1.6282895f, -0.9097222f}},
};

int TurnStep(int index) { return Em026Data().turnSteps[index]; }

}  // namespace

// The drop, stand, flinch, disarm and parried recoils call this on entry, so that a slash effect
// from the previous action does not carry over into them.
void CEm026::RemoveSlash() {
  mEffect[EM026_EFFECT_SLASH].Kill();
}

void CEm026::Dust() { CEffectBase::Create(0, 44, &mBodyMatrix, 0x10); }

// Leaves the gravity, turn and reaction flags alone, because its callers restore different sets of
// them.
void CEm026::Land(int table) {
  SetTable(table);
  Dust();
  ClearVelocities();
}

// A hand may have no model, and then it has no motion to reset.
void CEm026::WeaponsToBasePose() {
  for (int hand = 0; hand < 2; ++hand) {
    if (mWeaponDraw[hand].IsModelSet() != 0) mWeaponDraw[hand].GetMotionPlayer()->SetBasePose();
  }
}

// The two counters double as guard modes: 0 is none, the guards set both to 2, and ReadGuardWindow
// puts 3 or 4 in the first.
void CEm026::ClearGuardModes() { mWork.mActionCount1 = mWork.mActionCount2 = 0; }

// ---- Turning, dropping, standing and walking ----

void CEm026::ActTurn() {
  switch (Step()) {
    case 0:
      SetTable(26);
      Step() = 1;
      break;
    case 1:
      // The feet get five frames of the table before the body starts to swing round; 2184 is about
      // 12 degrees.
      if (BodyFrame() >= 5.0f) Step() = 2;
      break;
    case 2:
      TurnToPlayer(2184);
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}

void CEm026::ActDrop() {
  mNoMove = 0;
  switch (Step()) {
    case 0: {
      SetTable(24);
      FVECTOR& v = Velocity();
      // The flat acceleration is a fifth of the incoming velocity, reversed, with a limit of zero:
      // a sideways 10 gets -2 and stops after five units of time. The velocity must still be the
      // previous action's here, so do not clear it first. Vertically, acceleration and limit are
      // both -25, so full fall speed comes almost at once.
      Acceleration() = FVECTOR{v.x * -0.2f, -25.0f, v.z * -0.2f, 1.0f};
      mVelLimit = FVECTOR{0.0f, -25.0f, 0.0f, 1.0f};
      // The fall is driven by MoveVertical below, and these flags stay off until the landing
      // switches them on again.
      mGravityOn = mTurnOn = mDeathCheckOn = 0;
      ClearGuardModes();
      RemoveSlash();
      WeaponsToBasePose();
      Step() = 1;
      break;
    }
    case 1:
      MoveFlat();
      MoveVertical();
      if (IsOnGround()) {
        Land(25);
        mGravityOn = mTurnOn = mDeathCheckOn = mReactOn = 1;
        Step() = 2;
      }
      break;
    case 2:
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}

void CEm026::ActStand() {
  if (Step() == 0) {
    // Keeps the idle motion running smoothly when its table is already playing.
    if (mTableNo != 0) SetTable(0);
    // Puts back what other actions switch off, so an action that ends with ChangeAction(2) need
    // not restore these itself.
    mGravityOn = mTurnOn = mDeathCheckOn = mReactOn = 1;
    ClearGuardModes();
    RemoveSlash();
    Step() = 1;
  }
  // Runs on the entry frame too, so a decision can follow without a frame spent idling.
  ThinkAndApply();
}

// The walks: a steady velocity on the table's loop, turning toward the player, thinking every frame.
void CEm026::Walk(int table, float vx, float vz) {
  mNoMove = 0;
  if (Step() == 0) {
    // The three side walks of one direction share a table, so changing between them need not
    // restart the motion.
    if (mTableNo != table) SetTable(table);
    // With velocity equal to its limit and no acceleration, the pace is constant from the first
    // frame.
    Velocity() = mVelLimit = FVECTOR{vx, 0.0f, vz, 1.0f};
    Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    mGravityOn = 1;
    Step() = 1;
  }
  TurnToPlayer(768);
  MoveFlat();
  ThinkAndApply();
}

void CEm026::ActWalk() {
  if (mActionNo == 4) {
    Walk(94, 0.0f, -1.8194444f);
  } else {
    Walk(1, 0.0f, 1.2549020f);
  }
}

void CEm026::ActSideWalk() {
  // Actions 5-7 use the first row and 8-10 the second, with the column repeating every three:
  // action 9 gives row 1 and (9 - 5) % 3 = 1.
  const int minus = mActionNo >= 8 ? 1 : 0;
  const float* v = kSideWalk[minus][(mActionNo - 5) % 3];
  Walk(minus != 0 ? 95 : 96, v[0], v[1]);
}

// ---- Leaping, dashing and jumping ----

void CEm026::ActLeap() {
  mMotionFlags |= EM026_MOTION_LEAP;
  mNoMove = 0;
  // Steps 0 to 2 wind up and gather speed, and step 3 is the run. From there a wall leads to step
  // 5, a spent timer to step 6, and a lunge to steps 10 and 11.
  switch (Step()) {
    case 0:
      SetTable(2);
      mGravityOn = 1;
      Step() = 1;
      break;
    case 1:
      if (TablesEnded()) {
        SetTable(3);
        ClearVelocities();
        Acceleration().z = 3.0f;
        mVelLimit.z = 16.0f;
        Step() = 2;
      }
      break;
    case 2:
      TurnToPlayer(2048);
      MoveFlat();
      if (TablesEnded()) {
        SetTable(4);
        mTimer1 = 5.0f;
        Step() = 3;
      }
      break;
    case 3:
      TurnToPlayer(2048);
      MoveFlat();
      // Tested before the timer, so a blocked run ends at the wall even on the frame its time is
      // up.
      if (IsWallHit()) {
        SetTable(5);
        ClearVelocities();
        Step() = 5;
      } else if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        // Once the timer is spent, a member at level band 2 or above, or with both blades, leaves
        // this step only by a wall or by mDistBand dropping below 2.
        if (mLevelBand > 1 || mWeaponSide == EM026_SIDE_BOTH) {
          // One that may lunge runs on until the player is near.
          if (mDistBand < 2) {
            StartLunge();
            Step() = 10;
          }
        } else {
          SetTable(5);
          ClearVelocities();
          Step() = 6;
        }
      }
      break;
    case 5:
    case 6:
      MoveFlat();
      // An interrupt must skip the end-of-table code below, which would otherwise replace the
      // action it has just chosen.
      if (CheckInterrupt(25.0f)) {
        ClearVelocities();
        break;
      }
      if (TablesEnded()) {
        ClearVelocities();
        // Only a run stopped by a wall goes on to a jump, and only with the distance band still 2
        // or more and an even sector; otherwise it stands.
        if (Step() == 5 && mDistBand >= 2 && (mSector & 1) == 0) {
          ChangeAction(17);
        } else {
          ChangeAction(2);
        }
      }
      break;
    case 10:
      mMotionFlags |= EM026_MOTION_ATTACK | EM026_MOTION_LEAP;
      MoveFlat();
      mWeaponDraw[1].AdvanceMotion(mSpeed);
      // The lunge carries its speed for 20 frames, and the rest of the table plays out on the
      // spot.
      if (BodyFrame() >= 20.0f) {
        ClearVelocities();
        Step() = 11;
      }
      break;
    case 11:
      MoveFlat();
      mWeaponDraw[1].AdvanceMotion(mSpeed);
      if (TablesEnded()) {
        ClearVelocities();
        ChangeAction(2);
      }
      break;
    default:
      break;
  }
}

void CEm026::ActDash() {
  // Action 12 is row 0 and 15 is row 3; the clamp keeps any other number inside the table.
  const SDash& d = kDash[std::clamp(mActionNo - 12, 0, 3)];
  TurnToPlayer(TurnStep(d.turn));
  switch (Step()) {
    case 0:
      SetTable(d.table[0]);
      mGravityOn = 1;
      Step() = 1;
      break;
    case 1:
      if (TablesEnded()) {
        SetTable(d.table[1]);
        Dust();
        Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        Acceleration() = FVECTOR{d.ax, 0.0f, d.az, 1.0f};
        mVelLimit = FVECTOR{d.limitX, 0.0f, d.limitZ, 1.0f};
        mTimer1 = d.run;
        Step() = 2;
      }
      break;
    case 2:
      MoveFlat();
      CountDownByRate(&mTimer1, 1.0f, 0.0f);
      // Both conditions are needed: the run lasts at least its set time and then finishes the
      // current table, so the stop motion joins at its end.
      if (mTimer1 <= 0.0f && TablesEnded()) {
        SetTable(d.table[2]);
        // The zero limit makes the brake stop at rest instead of pushing the dash the other way.
        Acceleration() = FVECTOR{d.brakeX, 0.0f, d.brakeZ, 1.0f};
        mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        Step() = 3;
      }
      break;
    case 3:
      MoveFlat();
      if (TablesEnded()) {
        SetTable(d.table[3]);
        Dust();
        Step() = 4;
      }
      break;
    case 4:
      MoveFlat();
      if (CheckInterrupt(d.interruptFrom)) {
        ClearVelocities();
        break;
      }
      if (TablesEnded()) {
        ClearVelocities();
        ChangeAction(2);
      }
      break;
    default:
      break;
  }
}

// Runs one jump on a step byte owned by the caller, so ActJump can use its main step while
// ActEscape nests the jump inside one of its own. It returns true once, on the frame the landing
// table ends; the step is then 40, which does nothing more.
bool CEm026::RunJump(int record, uint8_t* stepByte) {
  const SJump& j = kJumps[record != 0 ? 1 : 0];
  uint8_t& step = *stepByte;
  TurnToPlayer(TurnStep(j.turn));
  // Movement comes before the switch, so the ground test in step 21 sees this frame's position.
  // Step 31, the recovery, no longer moves.
  if (step >= 10 && step <= 30) {
    MoveFlat();
    MoveVertical();
  }
  switch (step) {
    case 0:
      SetTable(j.table[0]);
      mGravityOn = 0;
      step = 1;
      break;
    case 1:
      if (TablesEnded()) {
        SetTable(j.table[1]);
        Velocity() = FVECTOR{0.0f, j.vy, 0.0f, 1.0f};
        Acceleration() = FVECTOR{j.riseAx, j.riseAy, j.riseAz, 1.0f};
        // The huge negative limit leaves the rise unbounded vertically; the real fall limit is set
        // only past the top.
        mVelLimit = FVECTOR{j.riseLimitX, -1.0e9f, j.riseLimitZ, 1.0f};
        mTurnOn = mDeathCheckOn = 0;
        step = 11;
      }
      break;
    case 11:
      // The top of the jump: a start of 50 slowed by 3 reaches it after about 17 units of time.
      if (Velocity().y <= 0.0f) {
        Acceleration() = FVECTOR{j.fallAx, j.fallAy, j.fallAz, 1.0f};
        mVelLimit = FVECTOR{j.fallLimitX, j.fallLimitY, j.fallLimitZ, 1.0f};
        step = 20;
      }
      break;
    case 20:
      SetTable(j.table[2]);
      step = 21;
      break;
    case 21:
      if (IsOnGround()) {
        SetTable(j.table[3]);
        Dust();
        mTurnOn = mDeathCheckOn = 1;
        step = 30;
      }
      break;
    case 30:
      ClearVelocities();
      mGravityOn = 1;
      step = 31;
      break;
    case 31:
      // An interrupt also returns false, so a caller with more to do after this call must check
      // mActionNo itself, as ActEscape does.
      if (CheckInterrupt(85.0f)) break;
      if (TablesEnded()) {
        step = 40;
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

void CEm026::ActJump() {
  if (RunJump(0, &Step())) ChangeAction(2);
}

// ---- Guards ----

void CEm026::GuardTurn() {
  // mTimer2 is the turning time left: guards set it to 20 on entry, and 0 holds the facing.
  if (mTimer2 > 0.0f) {
    TurnToPlayer(2048);
    CountDownByRate(&mTimer2, 1.0f, 0.0f);
  }
}

int CEm026::PlayerAttackId() const {
  // Gives 0 when there is no mediator or main player, and otherwise the attack id cut to one byte,
  // the width mLastPlayerAttack is stored from.
  CGameMediator* mediator = GetGameMediator();
  const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  return player != nullptr ? static_cast<uint8_t>(player->GetAttackId()) : 0;
}

void CEm026::GuardSteps(int holdTable, int endTable) {
  // Covers steps 1 to 3 for both guard actions, whose own step 0 must already have set the first
  // table. Step 3 can also be entered directly to play just the ending.
  switch (Step()) {
    case 1:
      if (TablesEnded()) {
        mTimer1 = 1.0f;
        Step() = 2;
      }
      break;
    case 2:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        SetTable(endTable);
        Step() = 3;
      }
      break;
    case 3:
      if (TablesEnded()) {
        ClearGuardModes();
        mLastPlayerAttack = mPlayerAttackCount = 0;
        ChangeAction(2);
      }
      break;
    default:
      break;
  }
}

void CEm026::ActGuard() {
  mMotionFlags |= EM026_MOTION_GUARD;
  const bool second = mActionNo == 23;
  if (Step() == 0) {
    SetTable(second ? 30 : 27);
    mGravityOn = 1;
    mWork.mActionCount1 = mWork.mActionCount2 = 2;
    mLastPlayerAttack = static_cast<uint8_t>(PlayerAttackId());
    mTimer2 = 20.0f;
    ClearVelocities();
    Step() = 1;
  } else {
    GuardSteps(second ? 30 : 27, second ? 32 : 29);
  }
  GuardTurn();
}

void CEm026::ActGuardBlow() {
  mMotionFlags |= EM026_MOTION_GUARD;
  // Actions 22, 24 and 26 map to 0, 1 and 2, and so to table pairs 28/29, 31/32 and 34/35.
  const int which = mActionNo == 22 ? 0 : mActionNo == 24 ? 1 : 2;
  static constexpr int kHold[3] = {28, 31, 34};
  static constexpr int kEnd[3] = {29, 32, 35};
  if (Step() == 0) {
    mGravityOn = 1;
    if (!CounterBlocked()) mAttackReady = 2;
    ClearVelocities();
    if (mReactOn == 1) {
      SetTable(kHold[which]);
      mWork.mActionCount1 = mWork.mActionCount2 = 2;
      mLastPlayerAttack = static_cast<uint8_t>(PlayerAttackId());
      mTimer2 = 20.0f;
      Step() = 1;
    } else {
      // No guard: straight to its last table.
      SetTable(kEnd[which]);
      mTimer2 = 0.0f;
      ClearGuardModes();
      mLastPlayerAttack = 0;
      // Starting at step 3 makes GuardSteps wait only for this table and then stand.
      Step() = 3;
    }
  } else {
    // Read before GuardSteps, which may change the action and its step. If the ending has just
    // turned into a stand, thinking at once saves the wait for the next frame.
    const bool ending = Step() == 3;
    GuardSteps(kHold[which], kEnd[which]);
    if (ending && mActionNo == 2) ThinkAndApply();
  }
  GuardTurn();
}

void CEm026::ActGuardBroken() {
  mMotionFlags |= EM026_MOTION_GUARD;
  if (Step() == 0) {
    // Actions 27, 28 and 29 use tables 36, 37 and 38.
    SetTable(36 + (mActionNo - 27));
    mGravityOn = 1;
    if (!CounterBlocked()) mAttackReady = 2;
    mTimer2 = 20.0f;
    ClearGuardModes();
    mLastPlayerAttack = mPlayerAttackCount = 0;
    Step() = 1;
  } else if (TablesEnded()) {
    // The action is not left for the stand; once its table is over it keeps asking for a decision
    // until one takes it elsewhere.
    ThinkAndApply();
  }
  GuardTurn();
}

// ---- Recoils, the disarm and flinches ----

void CEm026::ReadGuardWindow() {
  // The body table opens a parry window for the sword: a full parry until the last guard left.
  if (mCharTbl[0].GetTrigger(0, 0) != 0) {
    // With a limit of 3, a count of 0 or 1 gives mode 4, and a count of 2 gives mode 3. The mode
    // is worked out afresh on each call, so it closes as soon as the table's trigger goes off.
    mWork.mActionCount1 = mGuardHits + 1 < mGuardLimit ? 4 : 3;
  } else {
    ClearGuardModes();
  }
}

void CEm026::ActRecoil() {
  mMotionFlags |= EM026_MOTION_ATTACK;
  // Comes before the steps on purpose: on the first frame the trigger may still belong to the
  // previous table, and a parried recoil then clears the result in step 0.
  ReadGuardWindow();
  const int a = mActionNo;
  if (a == 32 || a == 35) {
    if (Step() == 0) {
      SetTable(45);
      Step() = 1;
    } else if (TablesEnded()) {
      ChangeAction(2);
    }
    return;
  }
  const bool parried = a == 30 || a == 31;
  switch (Step()) {
    case 0:
      SetTable(parried ? 39 : 42);
      if (parried) {
        ClearGuardModes();
        RemoveSlash();
        mGravityOn = 1;
      }
      Step() = 1;
      break;
    case 1:
      if (TablesEnded()) {
        // Actions 30, 31, 33 and 34 continue with tables 40, 41, 43 and 44.
        SetTable(parried ? (a == 30 ? 40 : 41) : (a == 33 ? 43 : 44));
        if (!parried) mNoMove = 0;
        Step() = 2;
      }
      break;
    case 2:
      if (CheckInterrupt(parried ? 110.0f : 95.0f)) break;
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}

void CEm026::ActDisarmed() {
  // Taken once, so the turning and falling below belong to the step the frame began in, even if
  // the switch moves on.
  const int step = Step();
  if (step >= 20) mNoMove = 0;
  if (step >= 30 && step <= 50) {
    const float frame = BodyFrame();
    // Spins the body during the leap back up: 14 degrees a call is 2549 units, and 25 frames of it
    // come to 350 degrees, nearly a full circle.
    if (frame >= 60.0f && frame <= 85.0f) {
      TurnBy(-static_cast<int>(std::lround(14.0f * 65536.0f / 360.0f)));
    }
  }
  if (step >= 40 && step <= 50) MoveVertical();
  switch (step) {
    case 0:
      SetTable(46);
      mGravityOn = mTurnOn = 0;
      // The parry count starts again from zero, with the limit read afresh.
      mGuardHits = 0;
      mGuardLimit = GuardLimit();
      if (!CounterBlocked()) mAttackReady = 4;
      RemoveSlash();
      mChargeTime = 0.0f;
      RemovePowerEffect(0);
      RemovePowerEffect(1);
      ShowWeapons(false);
      ClearGuardModes();
      mShellSignal = 0;
      Step() = 10;
      break;
    case 10:
      if (TablesEnded()) {
        SetTable(47);
        // The stun shortens with the level band, from 150 at band 0 to 60 at band 4.
        mTimer1 = Em026Data().leapRecover[mLevelBand];
        Step() = 20;
      }
      break;
    case 20:
      // The stun runs in game frames: a slowed enemy is not stunned for longer.
      if (mSpeed != 0.0f) mTimer1 -= 1.0f;
      if (mTimer1 <= 0.0f) {
        mTimer1 = 0.0f;
        SetTable(48);
        Step() = 30;
      }
      break;
    case 30:
      if (BodyFrame() >= 8.0f) {
        mShellSignal = 1;
        mDeathCheckOn = 0;
        Step() = 31;
      }
      break;
    case 31:
      if (BodyFrame() >= 66.0f) {
        // With no acceleration the body rises steadily from frame 66 to 75, about 220 units,
        // before step 40 applies the fall.
        Velocity() = FVECTOR{0.0f, 24.444445f, 0.0f, 1.0f};
        Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -1.0e9f, 0.0f, 1.0f};
        Step() = 40;
      }
      break;
    case 40:
      if (BodyFrame() >= 75.0f) {
        Acceleration() = FVECTOR{0.0f, -2.0f, 0.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -30.0f, 0.0f, 1.0f};
        mShellSignal = 2;
        ShowWeapons(true);
        // Step 0 removed the power from both hands; only a member with both blades gets it back
        // here.
        if (mWeaponSide == EM026_SIDE_BOTH) CreatePowerEffects();
        Step() = 50;
      }
      break;
    case 50:
      if (IsOnGround()) {
        Land(49);
        mReactOn = mTurnOn = mDeathCheckOn = 1;
        Step() = 60;
      }
      break;
    case 60:
      if (CheckInterrupt(102.0f)) break;
      if (TablesEnded()) {
        ChangeAction(2);
        mShellSignal = -1;
      }
      break;
    default:
      break;
  }
}

void CEm026::ActFlinch() {
  const bool front = mActionNo == 37;
  if (Step() == 0) {
    SetTable(front ? 50 : 51);
    mGravityOn = mReactOn = 1;
    // Turning stays off for the flinch, so both ways out below have to switch it on again.
    mTurnOn = 0;
    ClearGuardModes();
    RemoveSlash();
    mChargeTime = 0.0f;
    // A single blade loses its power, with mWeaponSide serving as the hand index. A member holding
    // both keeps its effects.
    if (mWeaponSide != EM026_SIDE_BOTH) RemovePowerEffect(mWeaponSide);
    WeaponsToBasePose();
    Step() = 1;
    return;
  }
  if (CheckInterrupt(front ? 66.0f : 50.0f)) {
    mTurnOn = 1;
    return;
  }
  if (TablesEnded()) {
    mTurnOn = 1;
    ThinkAndApply();
  }
}

void CEm026::ShowWeapons(bool on) {
  for (int hand = 0; hand < 2; ++hand) {
    // Hand 0 counts as held unless the side is SECOND, and hand 1 unless it is FIRST, so BOTH
    // passes for either. Blades not held are left as they are.
    const bool held = hand == 0 ? mWeaponSide != EM026_SIDE_SECOND : mWeaponSide != EM026_SIDE_FIRST;
    if (!held || mWeaponDraw[hand].IsModelSet() == 0) continue;
    CModel* model = mWeaponDraw[hand].GetModel();
    if (on) {
      model->ShowAllParts();
    } else {
      model->HideAllParts();
    }
  }
}

// ---- Weapon power ----

void CEm026::CreatePowerEffect(int hand) {
  // Returning here also leaves mChargeTime untouched, so a repeated call does not prolong the
  // charge.
  if (mPowerEffect[hand].Get() != nullptr) return;
  CEffectBase* effect = CEffectBase::Create(3, hand == 0 ? 588 : 589, nullptr, 0x10);
  // The effect follows the weapon's first bone, which exists only if the weapon has bones.
  if (effect != nullptr && mWeaponBoneNum[hand] > 0) effect->SetParent(nullptr, mpWeapon[hand][0]->mpWorld, 1);
  if (effect != nullptr) effect->mEndFlag = 1;
  mPowerEffect[hand] = effect;
  // One bit per hand, 1 and 2, giving 3 when both are charged. The time below is shared by both
  // hands.
  mCharged = static_cast<uint8_t>(mCharged | (1 << hand));
  mChargeTime = 1800.0f;
}

void CEm026::CreatePowerEffects() {
  CreatePowerEffect(0);
  CreatePowerEffect(1);
}

// Does not touch mChargeTime; ActDisarmed and ActFlinch clear it themselves.
void CEm026::RemovePowerEffect(int hand) {
  mCharged = static_cast<uint8_t>(mCharged & ~(1 << hand));
  mPowerEffect[hand].Kill();
}
