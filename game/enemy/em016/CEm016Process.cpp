// The fading grabber's routines: hover, approach, vanish, dash and the seize of the player.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/em014/CEm014.h"
#include "game/enemy/em016/CEm016.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Runs the enemy's behaviour as nineteen numbered routines, one per frame, each a small state
// machine on the sub step. RunRoutine picks the handler from the routine number. A handler plays
// its motion on step 0, works on the later steps, and hands over through ChangeRoutine or lets
// Think choose. The main paths are approach (1, 5, 6), seizure (6, 14, then 7, 8 or 9), vanishing
// (4) and dash (10, 11, 12). They share mTimer, mWaitCount, the velocity and the flags, so a value
// left by one routine can matter to the next.
constexpr const char* kSource = "game/CEm016Process";
constexpr uint32_t kRate = 0x10;

float Random() { return gMtRandom.GetFloat(); }

// Gives null when there is no mediator or no main player, so callers test the result before they
// use it.
CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// The yaw is copied out, turned by at most the given step and stored back through SetYaw16. Steps
// are in 65536ths of a full turn, so 4096 is 22.5 degrees.
void Turn(CEm016* e, int16_t step) {
  int16_t yaw = e->Yaw16();
  EmSubTurnToPlayer(&e->mPos, &yaw, step);
  e->SetYaw16(yaw);
}

void MoveStep(CEm016* e) { EmSubMoveVelocity(e->mSpeed, e, &e->Velocity(), 1); }

// Without a player every distance counts as far.
float PlayerDist(const FVECTOR* p) { return Player() != nullptr ? EmSubGetPlayerDist(p) : 1.0e9f; }
float PlayerDistXZ(const FVECTOR* p) { return Player() != nullptr ? EmSubGetPlayerDistXZ(p) : 1.0e9f; }

}  // namespace

// Wait times and turn speeds by routine; one think table serves them all.
extern const SEm014RoutineRow kEm016Routines[EM016_ROUTINES];
// The extern declaration above gives this constexpr table external linkage; without it the table
// would be private to this source. A row's position is its routine number, so the order must not
// change. Rows of zeros belong to routines that call neither SetWaitTime nor GetTurnStep; a
// routine that starts using either needs its row filled.
constexpr SEm014RoutineRow kEm016Routines[EM016_ROUTINES] = {
    {{150, 120, 60, 0}, {60, 60, 30, 0}, {1, 1, 2, 0}, 0},  // 0
    {{30, 30, 30, 0}, {30, 30, 30, 0}, {1, 1, 2, 0}, 0},    // 1
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {1, 1, 2, 0}, 0},                            // 4
    {{30, 30, 30, 0}, {30, 30, 30, 0}, {1, 1, 2, 0}, 0},  // 5
    {{}, {}, {}, 0},
    {{240, 200, 180, 0}, {60, 60, 30, 0}, {}, 0},  // 7
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {1, 1, 1, 0}, 0},     // 10
    {{20, 20, 20, 0}, {}, {}, 0},  // 11
    {{}, {}, {2, 2, 2, 0}, 0},     // 12
    {{}, {}, {2, 2, 2, 0}, 0},     // 13
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
};

namespace {

// Indexed directly by the routine number, so entry n must be routine n. A new routine needs an
// entry here, a row in kEm016Routines and a larger EM016_ROUTINES.
constexpr CEm016::RoutineFn kRoutineTable[EM016_ROUTINES] = {
    &CEm016::Routine00, &CEm016::Routine01, &CEm016::Routine02, &CEm016::Routine03, &CEm016::Routine04,
    &CEm016::Routine05, &CEm016::Routine06, &CEm016::Routine07, &CEm016::Routine08, &CEm016::Routine09,
    &CEm016::Routine10, &CEm016::Routine11, &CEm016::Routine12, &CEm016::Routine13, &CEm016::Routine14,
    &CEm016::Routine15, &CEm016::Routine16, &CEm016::Routine17, &CEm016::Routine18,
};

}  // namespace

// The range test comes before the table access because a routine number of 19 or more would call
// through memory past the table. In that case nothing runs this frame.
void CEm016::RunRoutine() {
  if (!KernelAssert(Routine() < EM016_ROUTINES, "false", "game/CEm016", 425)) return;
  (this->*kRoutineTable[Routine()])();
}

void CEm016::ChangeRoutine(int n) { EmRoutineChange(this, mDamageResult.hp, n); }

// With -1 the motion number equals the current routine number, which is how Routine02 and
// Routine03 share code yet play different motions. Routine17 and Routine18 pass explicit numbers
// to borrow the motions of other routines.
void CEm016::SetRoutineMotion(int n) { EmRoutineMotion(&mCharTbl, &mMotionNo, n == -1 ? Routine() : n); }

// Reads the row of the routine that is current now, so call it only while that routine is still
// active. An out-of-range number is clamped to the last row, which is all zeros.
void CEm016::SetWaitTime() {
  mTimer = EmRoutineWaitTime(kEm016Routines[std::min<int>(Routine(), EM016_ROUTINES - 1)], mLevel);
}

int16_t CEm016::GetTurnStep() const {
  return EmRoutineTurnStep(kEm016Routines[std::min<int>(CWork::mStep[1], EM016_ROUTINES - 1)], mLevel, mSpeed);
}

// Answers a player's attack made within 200 units by switching to the backward leap of Routine16,
// but only once mSeenTimer has run down to zero. Routine00 and Routine01 call it last, so it
// replaces a routine they have just chosen in the same frame.
void CEm016::AttackCheck() {
  const CPlayer* player = Player();
  if (!(mSeenTimer > 0.0f) && player != nullptr && player->mAction == eActAttack && PlayerDist(&mPos) < 200.0f) {
    ChangeRoutine(16);
  }
}

// Moves 2 units per call towards 150 above the player, without scaling by mSpeed. It does not
// settle on the goal: from 1 unit below it goes to 1 above, then back again.
void CEm016::HeightTowardPlayer() {
  const CPlayer* player = Player();
  if (player == nullptr) return;
  const float goal = player->mPos.y + 150.0f;
  mPos.y += goal >= mPos.y ? 2.0f : -2.0f;
}

// Starts two effects parented to bone 5, placed 5 units to either side of it, 5 up and 15 forward
// in the bone's own space. Create may give nothing, in which case that side is skipped.
void CEm016::HandEffects() {
  const FMATRIX* hand = mpBoneMatrix[5];
  for (float side : {5.0f, -5.0f}) {
    FMATRIX local;
    Vu0UnitMatrix(&local);
    local[3][0] = side;
    local[3][1] = 5.0f;
    local[3][2] = 15.0f;
    if (CEffectBase* e = CEffectBase::Create(3, 371, nullptr, kRate)) e->SetParent(&local, hand, 0);
  }
}

// Idles and turns to the player. The first two expiries of the timer ask Think for a decision; if
// the routine is still 0 at the third, mWaitCount is 3 and the enemy vanishes through Routine04,
// which limits how long it can stay idle.
void CEm016::Routine00() {
  mFlags |= EM016_FLAG_HOVER;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      SetWaitTime();
      mWaitCount = 0.0f;
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      Turn(this, GetTurnStep());
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mWaitCount += 1.0f;
        if (mWaitCount > 2.0f) {
          ChangeRoutine(4);
        } else {
          Think();
          // Think may have switched routine. The wait is renewed only if it did not, since
          // SetWaitTime would otherwise load the new routine's time.
          if (Routine() == 0) SetWaitTime();
        }
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 87);
      return;
  }
  AttackCheck();
}

void CEm016::Routine01() {
  mFlags |= EM016_FLAG_HOVER;
  switch (SubStep()) {
    case 0: {
      SetRoutineMotion(-1);
      const float d = PlayerDist(&mPos);
      // The approach speed is picked once on entry and kept: 12 beyond 2000 units, 8 beyond 1000,
      // otherwise 4. At 1500 units it is 8. Without a player the distance is 1.0e9, so it is 12.
      Velocity() = FVECTOR{0.0f, 0.0f, d > 2000.0f ? 12.0f : (d > 1000.0f ? 8.0f : 4.0f), 1.0f};
      SetWaitTime();
      CWork::mStep[2] = 1;
      [[fallthrough]];
    }
    case 1:
      Turn(this, GetTurnStep());
      MoveStep(this);
      // This test is horizontal, so the hover height does not delay the change to Routine05. That
      // routine returns here only beyond 500, and the gap between 200 and 500 stops the two from
      // alternating every frame.
      if (PlayerDistXZ(&mPos) < 200.0f) {
        ChangeRoutine(5);
      } else if (EmSubCountDown(mSpeed, &mTimer)) {
        Think();
        if (Routine() == 1) SetWaitTime();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 147);
      return;
  }
  AttackCheck();
}

// Knocks the enemy backwards: the speed starts at -20 and climbs by 2 per frame at mSpeed 1, so it
// reaches 0 after ten frames. The end of the motion, not the speed, leads on to Routine04.
void CEm016::Routine02() {
  mStatusFlags |= EM016_STATUS_HIT;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      Velocity() = FVECTOR{0.0f, 0.0f, -20.0f, 1.0f};
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      EmSubAddClampMax(&Velocity().z, mSpeed * 2.0f, 0.0f);
      MoveStep(this);
      if (mCharTbl.IsEnd()) ChangeRoutine(4);
      break;
    default:
      KernelAssert(false, "false", kSource, Routine() == 2 ? 189 : 219);
      break;
  }
}

void CEm016::Routine03() { Routine02(); }

// Vanishes and reappears elsewhere in three steps: darken for 10 frames, travel undrawn for 10,
// then brighten until mTimer reaches 30. Step 0 is handled before the switch, so the first frame
// already runs step 1.
void CEm016::Routine04() {
  mFlags |= EM016_FLAG_NOGRAB;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    CEffectBase::Create(3, 372, &mTransform.matrix, kRate);
    UtilPlayEnemySe(40, &mPos, static_cast<int8_t>(mId), 0, 1);
    KillEffects();
    mTimer = 10.0f;
    CWork::mStep[2] = 1;
  }
  switch (SubStep()) {
    case 1:
      // The grey level falls with the timer from 128 at 10 to 64 at 5; SetModelGrey(0) below
      // finishes the fade.
      SetModelGrey(static_cast<int>(mTimer * 12.8f));
      mFlags |= EM016_FLAG_FREEZE_SEEN;
      Turn(this, GetTurnStep());
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mTimer = 10.0f;
        SetModelGrey(0);
        PickTeleportPoint();
        CWork::mStep[2] = 2;
      }
      break;
    case 2:
      SetShadowVisible(false);
      mFlags |= EM016_FLAG_NODRAW;
      // Each call halves the remaining distance whatever mSpeed is, so after ten calls about a
      // thousandth is left. The exact target is copied in when the timer ends.
      mPos.x += (mTargetPos.x - mPos.x) * 0.5f;
      mPos.y += (mTargetPos.y - mPos.y) * 0.5f;
      mPos.z += (mTargetPos.z - mPos.z) * 0.5f;
      if (EmSubCountDown(mSpeed, &mTimer)) {
        SetShadowVisible(true);
        mPos = mTargetPos;
        CWork::mStep[2] = 3;
      }
      break;
    case 3:
      // Here mTimer counts up from what the countdown of step 2 left. The grey level climbs with
      // it to about 64 at 30, half the level the fade-out began with.
      SetModelGrey(static_cast<int>(mTimer * 2.1333334f));
      mFlags |= EM016_FLAG_FREEZE_SEEN;
      CLockOnTarget::RegisterTarget(&mLockOn);
      Turn(this, GetTurnStep());
      mTimer += mSpeed;
      if (mTimer >= 30.0f) {
        // Think has to choose another routine here, since nothing else ends this step. The glow is
        // put back afterwards because KillEffects ran on entry.
        Think();
        SetGlow();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 300);
      break;
  }
}

// Holds position close to the player before a grab. Between 100 and 500 units it stands still and
// the wait runs down to Routine06; nearer than 100 it backs off, and beyond 500 it returns to
// Routine01. The wait runs only inside that band.
void CEm016::Routine05() {
  mFlags |= EM016_FLAG_HOVER;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      SetWaitTime();
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1: {
      Turn(this, GetTurnStep());
      MoveStep(this);
      const float d = PlayerDistXZ(&mPos);
      if (d < 100.0f) {
        mTimer = 60.0f;
        Velocity().z = -12.0f;
        CWork::mStep[2] = 2;
      } else if (d > 500.0f) {
        ChangeRoutine(1);
      } else {
        Velocity().z = 0.0f;
        if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(6);
      }
      break;
    }
    case 2:
      // Over the 60 frames of the retreat the hover height grows by about 180 at mSpeed 1. The
      // turn step of 0x7FFF is almost half a turn, so the enemy faces the player at once and the
      // backward speed leads straight away from him.
      mHoverHeight += mSpeed * 3.0f;
      Turn(this, 0x7FFF);
      MoveStep(this);
      if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(1);
      break;
    default:
      KernelAssert(false, "false", kSource, 355);
      break;
  }
}

// Swoops down, losing 6 units of hover height per frame, and tries to seize the player once 23
// frames have passed. A miss lasts until the motion ends and then goes to Routine12.
void CEm016::Routine06() {
  mStatusFlags |= EM016_STATUS_ATTACK;
  mHoverHeight -= mSpeed * 6.0f;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      HandEffects();
      mHoldTicket = 0;
      mTimer = 23.0f;
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1: {
      EmSubApplyMotionMove(this, &mDraw);
      if (EmSubCountDown(mSpeed, &mTimer) && mHoldTicket == 0) {
        FVECTOR grab = mpBoneMatrix[1] != nullptr
                           ? FVECTOR{(*mpBoneMatrix[1])[3][0], (*mpBoneMatrix[1])[3][1], (*mpBoneMatrix[1])[3][2], 1.0f}
                           : mPos;
        // The grab centre lies 100 below bone 1, or below the enemy's position when that bone has
        // no matrix.
        grab.y -= 100.0f;
        if (CPlayer* player = Player(); player != nullptr) {
          const float dx = player->mPos.x - grab.x;
          const float dy = player->mPos.y - grab.y;
          const float dz = player->mPos.z - grab.z;
          // Squared lengths are compared to save a root. An offset of (90, 120, 0) gives 22500,
          // exactly 150 squared, and is still a miss.
          if (dx * dx + dy * dy + dz * dz < 150.0f * 150.0f) {
            const SMotionBank* held = mCaughtBank.data != nullptr ? &mCaughtBank : nullptr;
            // A ticket of 0 means the player was not caught, so the attempt can be repeated until
            // the motion ends.
            mHoldTicket = static_cast<uint8_t>(player->BeginCaught(1, held));
          }
        }
        if (mHoldTicket != 0) {
          mHoldState = EM016_HOLD_LIFT;
          mHoldTimer = 15.0f;
          mLiftSpeed = 18.0f;
          ChangeRoutine(14);
          // Returning here keeps the motion-end test below from replacing Routine14 with Routine12
          // when the grab lands on the last frame.
          return;
        }
      }
      if (mCharTbl.IsEnd()) ChangeRoutine(12);
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 416);
      break;
  }
}

// Carries the seizure through to the hold. The player's position draws the enemy in by a factor of
// 0.2 per frame, then fully when the motion ends and Routine07 takes over. Step 1 falls into step
// 2 even before frame 30, so the pull works from the first frame.
void CEm016::Routine14() {
  mFlags |= EM016_FLAG_HOLD;
  mStatusFlags |= EM016_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      mMotionFrame = mDraw.GetFrame(0);
      if (mMotionFrame > 30.0f) {
        CEffectBase* fx = Em014FollowEffect(587, mpBoneMatrix[1]);
        if (fx != nullptr) {
          fx->mLinkMode = 0;
          fx->mEndFlag = 1;
        }
        mHoldFx = fx;
        CWork::mStep[2] = 2;
      }
      [[fallthrough]];
    case 2:
      if (mCharTbl.IsEnd()) {
        ChangeRoutine(7);
        PullToPlayer(1.0f);
      } else {
        PullToPlayer(0.2f);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 732);
      break;
  }
}

// Drains 20 gauge per frame at mSpeed 1 while the player mashes. Escape is tested before the time
// limit and wins if both fall on one frame: it leads to Routine08, while running out of time leads
// to Routine09. Both ways end the hold effect first, because neither of those routines does.
void CEm016::Routine07() {
  mFlags |= EM016_FLAG_HOLD;
  mStatusFlags |= EM016_STATUS_ATTACK | EM016_STATUS_HOLDING;
  CPlayer* player = Player();
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      if (player != nullptr) player->StartButtonMash(0, 60);
      mWaitCount = 0.0f;
      SetWaitTime();
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1: {
      bool escaped = false;
      if (player != nullptr) {
        player->SubDreadfireGauge(mSpeed * 20.0f, 0);
        uint8_t score = 0;
        escaped = player->UpdateButtonMash(&score);
        if (score > 0) mFlags |= EM016_FLAG_MASHED;
      }
      if (escaped) {
        EmSubKillWork(&mHoldFx);
        ChangeRoutine(8);
      } else if (EmSubCountDown(mSpeed, &mTimer)) {
        EmSubKillWork(&mHoldFx);
        ChangeRoutine(9);
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 466);
      break;
  }
  PullToPlayer(1.0f);
}

void CEm016::Routine08() {
  mStatusFlags |= EM016_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      mHoldState = EM016_HOLD_RELEASED;
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      EmSubApplyMotionMove(this, &mDraw);
      if (mCharTbl.IsEnd()) ChangeRoutine(0);
      break;
    default:
      KernelAssert(false, "false", kSource, 499);
      break;
  }
}

// The countdown starts one frame after the effect, since step 0 does not fall through.
void CEm016::Routine09() {
  mFlags |= EM016_FLAG_NOGRAB;
  mStatusFlags |= EM016_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      mTimer = 30.0f;
      mHoldState = EM016_HOLD_NONE;
      SetRoutineMotion(-1);
      CEffectBase::Create(3, 452, &mTransform.matrix, kRate);
      CWork::mStep[2] = 1;
      break;
    case 1:
      // It leaves for good: no dying step, no reward.
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mStatusFlags |= EM016_STATUS_DYING;
        RequestKill();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 534);
      break;
  }
}

void CEm016::Routine10() {
  mStatusFlags |= EM016_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      UtilPlayEnemySe(40, &mPos, static_cast<int8_t>(mId), 0, 1);
      KillEffects();
      HandEffects();
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      HeightTowardPlayer();
      EmSubApplyMotionMove(this, &mDraw);
      Turn(this, GetTurnStep());
      if (mCharTbl.IsEnd()) {
        ChangeRoutine(11);
        // Cleared so that Routine11 adds nothing to its dash time on a first dash.
        mWaitCount = 0.0f;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 572);
      break;
  }
}

// Dashes straight ahead and never turns, so the heading comes from the routine before it. The
// speed rises from 25 to 30 in five frames at mSpeed 1.
void CEm016::Routine11() {
  mStatusFlags |= EM016_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      SetWaitTime();
      Velocity() = FVECTOR{0.0f, 0.0f, 25.0f, 1.0f};
      // mWaitCount lengthens the dash: 0 after Routine10, 30 when Routine12 sends the enemy out
      // again.
      mTimer += mWaitCount;
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      HeightTowardPlayer();
      EmSubAddClampMax(&Velocity().z, mSpeed, 30.0f);
      MoveStep(this);
      if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(12);
      break;
    default:
      KernelAssert(false, "false", kSource, 608);
      break;
  }
}

void CEm016::Routine12() {
  mStatusFlags |= EM016_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      // One dash is used up per visit. With mAttackCount at 2, the first visit leaves 1 and dashes
      // again; the second leaves 0, restores the glow and returns to Routine00.
      if (mAttackCount > 0) --mAttackCount;
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      // Only when another dash follows does it turn, by up to 22.5 degrees per frame at mSpeed 1,
      // to aim at the player again.
      if (mAttackCount > 0) Turn(this, static_cast<int16_t>(static_cast<int32_t>(mSpeed * 4096.0f)));
      EmSubApplyMotionMove(this, &mDraw);
      if (mCharTbl.IsEnd()) {
        if (mAttackCount > 0) {
          mWaitCount = 30.0f;
          ChangeRoutine(11);
        } else {
          SetGlow();
          ChangeRoutine(0);
        }
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 650);
      break;
  }
}

void CEm016::Routine13() {
  mFlags |= EM016_FLAG_NOGRAB | EM016_FLAG_FREEZE_SEEN;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      mTimer = 0.0f;
      CEffectBase::Create(3, 472, &mTransform.matrix, kRate);
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      // Brightens from 0 to about 76 over 120 frames. As in Routine04, it is Think that has to end
      // the routine.
      SetModelGrey(static_cast<int>(mTimer * 0.64f));
      Turn(this, GetTurnStep());
      mTimer += mSpeed;
      if (mTimer >= 120.0f) {
        Think();
        SetGlow();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 689);
      break;
  }
}

void CEm016::Routine15() {
  mFlags |= EM016_FLAG_HOVER;
  switch (SubStep()) {
    case 0:
      // A random delay of up to 80 frames, so several of these enemies entering together do not
      // react on the same frame.
      mTimer = Random() * 80.0f;
      CWork::mStep[2] = 1;
      break;
    case 1:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mSeenTimer = EM016_SEEN_FULL;
        mFade = 30.0f;
        SetRoutineMotion(-1);
        CWork::mStep[2] = 2;
      }
      break;
    case 2:
      mScale = 1.5f;
      Turn(this, 0);
      if (mCharTbl.IsEnd()) ChangeRoutine(4);
      break;
    default:
      KernelAssert(false, "false", kSource, 774);
      break;
  }
}

void CEm016::Routine16() {
  mFlags |= EM016_FLAG_HOVER;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      // A leap back at 12 with a random sideways drift between -2.5 and 2.5 and a slight rise.
      // Gaining 1 per frame, the backward speed is gone after 12 of the 30 frames; only the drift
      // and rise remain after that.
      Velocity() = FVECTOR{(Random() - 0.5f) * 5.0f, 0.5f, -12.0f, 1.0f};
      Acceleration() = FVECTOR{0.0f, 0.0f, 1.0f, 1.0f};
      mTimer = 30.0f;
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      Turn(this, 0);
      EmSubAddClampMax(&Velocity().z, Acceleration().z * mSpeed, 0.0f);
      MoveStep(this);
      if (EmSubCountDown(mSpeed, &mTimer)) Think();
      break;
    default:
      KernelAssert(false, "false", kSource, 809);
      break;
  }
}

// A fixed sequence in pairs of steps: an even step from 2 on sets up, and the odd step after it
// waits. It waits 360 frames, then 180, plays motion 15 to its end, waits 60 more and dashes
// through Routine11. Valid steps return directly, so only an unknown step reaches the assertion at
// the bottom.
void CEm016::Routine17() {
  mFlags |= EM016_FLAG_FREEZE_SEEN;
  switch (SubStep()) {
    case 0:
      SetYaw16(0xC000);
      // The same quarter turn as 0xC000 in 16-bit yaw, given in radians so that both forms of the
      // rotation agree.
      Rotation().y = -1.5707964f;
      SetRoutineMotion(13);
      mSeenTimer = mFade = 0.0f;
      mTimer = 360.0f;
      CEffectBase::Create(3, 472, &mTransform.matrix, kRate);
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        SetGlow();
        CWork::mStep[2] = 2;
      }
      return;
    case 2:
      mTimer = 180.0f;
      CWork::mStep[2] = 3;
      [[fallthrough]];
    case 3:
      // Written again on each call, so a change made to the timer between frames does not build up
      // during the wait.
      mSeenTimer = EM016_SEEN_FULL;
      if (EmSubCountDown(mSpeed, &mTimer)) CWork::mStep[2] = 4;
      return;
    case 4:
      SetRoutineMotion(15);
      CWork::mStep[2] = 5;
      [[fallthrough]];
    case 5:
      mSeenTimer = EM016_SEEN_FULL;
      EmSubApplyMotionMove(this, &mDraw);
      if (mCharTbl.IsEnd()) CWork::mStep[2] = 6;
      return;
    case 6:
      SetRoutineMotion(0);
      mTimer = 60.0f;
      CWork::mStep[2] = 7;
      [[fallthrough]];
    case 7:
      mSeenTimer = EM016_SEEN_FULL;
      if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(11);
      return;
    default:
      break;
  }
  KernelAssert(false, "false", kSource, 879);
}

// Stays undrawn and without a shadow for 2 frames, appears for 100, then waits another 350 with
// mSeenTimer started from 0 before Routine00 takes over. As in Routine17, valid steps return and
// only an unknown one reaches the assertion.
void CEm016::Routine18() {
  mFlags |= EM016_FLAG_FREEZE_SEEN;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(13);
      mSeenTimer = 0.0f;
      mTimer = 2.0f;
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      SetShadowVisible(false);
      mFlags |= EM016_FLAG_NODRAW | EM016_FLAG_HOLD;
      if (EmSubCountDown(mSpeed, &mTimer)) CWork::mStep[2] = 2;
      return;
    case 2:
      CEffectBase::Create(3, 472, &mTransform.matrix, kRate);
      SetShadowVisible(true);
      SetGlow();
      mTimer = 100.0f;
      mSeenTimer = EM016_SEEN_FULL;
      mFade = 0.0f;
      CEffectBase::Create(3, 472, &mTransform.matrix, kRate);
      CWork::mStep[2] = 3;
      [[fallthrough]];
    case 3:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        SetGlow();
        CWork::mStep[2] = 4;
      }
      return;
    case 4:
      mSeenTimer = 0.0f;
      mTimer = 350.0f;
      CWork::mStep[2] = 5;
      [[fallthrough]];
    case 5:
      if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(0);
      return;
    default:
      break;
  }
  KernelAssert(false, "false", kSource, 942);
}
