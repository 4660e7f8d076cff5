// The splitting flyer's routines: hover, drift, dive, split and the second form's falls.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/em014/CEm014.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"

namespace {

constexpr const char* kSource = "game/CEm014Process";
constexpr uint32_t kRate = 0x10;

float Random() { return gMtRandom.GetFloat(); }

// Null when there is no mediator or no main player, so callers must test the result before using
// it.
const CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

// Wait times, turn speeds and the think table by routine; rows 23 to 27 are not read.
extern const SEm014RoutineRow kEm014Routines[23];
// Empty braces mean zeros, so those routines get no wait time and, where the third group is empty
// too, no turn speed. Only rows 6 and 7 name think table B.
constexpr SEm014RoutineRow kEm014Routines[23] = {
    {{50, 50, 50, 0}, {20, 20, 20, 0}, {2, 2, 2, 0}, 0},  // 0
    {{}, {}, {2, 2, 2, 0}, 0},
    {{}, {}, {2, 2, 2, 0}, 0},
    {{}, {}, {2, 2, 2, 0}, 0},
    {{70, 65, 60, 0}, {30, 30, 30, 0}, {2, 2, 2, 0}, 0},  // 4
    {{80, 80, 80, 0}, {30, 30, 30, 0}, {2, 2, 2, 0}, 0},  // 5
    {{}, {}, {}, 1},
    {{}, {}, {}, 1},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{30, 30, 30, 0}, {}, {}, 0},  // 10
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{50, 50, 50, 0}, {10, 20, 30, 0}, {}, 0},  // 14
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
    {{}, {}, {}, 0},
};

namespace {

// Indexed directly by mStep[1], so entry n must stay RoutineNN with the same number. Routine13
// does nothing but still holds its slot, which keeps the later numbers aligned.
constexpr CEm014::RoutineFn kRoutineTable[EM014_ROUTINES] = {
    &CEm014::Routine00, &CEm014::Routine01, &CEm014::Routine02, &CEm014::Routine03, &CEm014::Routine04,
    &CEm014::Routine05, &CEm014::Routine06, &CEm014::Routine07, &CEm014::Routine08, &CEm014::Routine09,
    &CEm014::Routine10, &CEm014::Routine11, &CEm014::Routine12, &CEm014::Routine13, &CEm014::Routine14,
    &CEm014::Routine15, &CEm014::Routine16, &CEm014::Routine17, &CEm014::Routine18, &CEm014::Routine19,
    &CEm014::Routine20, &CEm014::Routine21, &CEm014::Routine22, &CEm014::Routine23, &CEm014::Routine24,
    &CEm014::Routine25, &CEm014::Routine26, &CEm014::Routine27,
};

}  // namespace

void CEm014::RunRoutine() {
  // Guards the table index: a routine number of 28 or more skips the call for this frame instead
  // of reading past the table.
  if (!KernelAssert(Routine() < EM014_ROUTINES, "false", "game/CEm014", 451)) return;
  (this->*kRoutineTable[Routine()])();
}

void CEm014::ChangeRoutine(int n) { EmRoutineChange(this, mDamageResult.hp, n); }

// With -1 the motion number is the routine number. That lets routines share one body: Routine07
// runs Routine06's code yet plays motion 7.
void CEm014::SetRoutineMotion(int n) { EmRoutineMotion(&mCharTbl, &mMotionNo, n == -1 ? Routine() : n); }

void CEm014::SetWaitTime() {
  // The table ends at row 22, so routines 23 to 27 are clamped to that row, which is all zeros.
  mTimer = EmRoutineWaitTime(kEm014Routines[std::min<int>(Routine(), 22)], mLevel);
}

int16_t CEm014::GetTurnStep() const {
  return EmRoutineTurnStep(kEm014Routines[std::min<int>(CWork::mStep[1], 22)], mLevel, mSpeed);
}

namespace {

void Turn(CEm014* e) {
  int16_t yaw = e->Yaw16();
  EmSubTurnToPlayer(&e->mPos, &yaw, e->GetTurnStep());
  e->SetYaw16(yaw);
}

void MoveStep(CEm014* e) { EmSubMoveVelocity(e->mSpeed, e, &e->Velocity(), 1); }

}  // namespace

bool CEm014::PlayerInAction17Near(float distance) const {
  const CPlayer* player = Player();
  // The null test comes first, so no distance is measured without a player. The comparison is
  // strict: at exactly the given distance the answer is false.
  return player != nullptr && player->mAction == eActAttack && EmSubGetPlayerDist(&mPos) < distance;
}

void CEm014::EvadeCheck(float distance) {
  if (!PlayerInAction17Near(distance)) return;
  // EVADE lies below EM014_FLAG_FRAME_MASK, so it survives into the next frame, where Routine02 or
  // Routine03 reads it at sub-step 0 to choose the fast sidestep.
  mFlags |= EM014_FLAG_EVADE;
  ChangeRoutine(Random() * 100.0f < 50.0f ? 2 : 3);
}

void CEm014::ApplyGravity() {
  // At mSpeed 1 a fall from rest runs -9, -18, -27 and then holds at -30.
  EmSubAddClampMin(&Velocity().y, mSpeed * -9.0f, -30.0f);
  MoveStep(this);
}

// Snaps as well as tests: Routine01, Routine10 and GroundedFrame drop the result and call it just
// to keep the body on the ground.
bool CEm014::Landed() { return EmSubSnapToGround(this, 0.0f); }

void CEm014::SetModelColor(uint32_t color) {
  mDraw.SetPartsColor(color);
}

// ---- Routines ----

void CEm014::Routine00() {
  // HOVER is inside the frame mask and must be raised again each frame. CHAIN_OFF is outside it
  // and stays up until a routine lowers it.
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_HOVER;
  switch (SubStep()) {
    case 0:
      // About 70 times in 100 the plain hover motion starts at once; otherwise motion 28 plays
      // through first and sub-step 2 then falls back to the plain one.
      if (Random() * 100.0f < 70.0f) {
        SetRoutineMotion(-1);
        CWork::mStep[2] = 1;
      } else {
        SetRoutineMotion(28);
        CWork::mStep[2] = 2;
      }
      // Set for both branches but counted down in sub-step 1 alone, so the length of motion 28
      // comes on top of the wait.
      SetWaitTime();
      break;
    case 1:
      Turn(this);
      ThinkWhenTimerEnds();
      break;
    case 2:
      Turn(this);
      if (mCharTbl.IsEnd()) {
        SetRoutineMotion(-1);
        CWork::mStep[2] = 1;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 95);
      return;
  }
  // Runs after the timer check, so an evade replaces whatever routine Think may have picked in
  // this same frame.
  EvadeCheck(500.0f);
}

void CEm014::Routine01() {
  mFlags |= EM014_FLAG_CHAIN_OFF;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    // Height and tilt are settled before SetTransform, because the effect is placed by the matrix
    // which that call rebuilds.
    mPos.y = EmSubGetGroundHeight(this);
    Rotation().x = Rotation().z = 0.0f;
    SetTransform(1.0f);
    CEffectBase::Create(3, 408, &mTransform.matrix, kRate);
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 143);
    return;
  }
  Turn(this);
  Landed();
  if (mCharTbl.IsEnd()) Think();
}

void CEm014::Routine02() {
  mFlags |= EM014_FLAG_HOVER;
  if (SubStep() == 0) {
    mFlags |= EM014_FLAG_CHAIN_OFF;
    float vx = 0.0f;
    float ax = 0.0f;
    if ((mFlags & EM014_FLAG_EVADE) != 0) {
      SetRoutineMotion(-1);
      // Gives -32 to -24. With 1 added per frame at mSpeed 1 the dash stops after 24 to 32 frames,
      // and the rest of the 79-frame timer is spent turning in place.
      vx = Random() * 8.0f - 32.0f;
      ax = 1.0f;
    } else if (Random() * 100.0f < 50.0f) {
      // The flag is raised at sub-step 0 only in this routine, so lowering it here keeps it down
      // for the whole slow sidestep.
      mFlags &= ~EM014_FLAG_CHAIN_OFF;
      SetRoutineMotion(4);
      vx = -6.0f;
      ax = 0.2f;
    } else {
      SetRoutineMotion(-1);
      vx = Random() * 2.0f - 20.0f;
      ax = 0.44f;
    }
    Velocity() = FVECTOR{vx, 0.0f, 0.0f, 1.0f};
    Acceleration() = FVECTOR{ax, 0.0f, 0.0f, 1.0f};
    mTimer = 79.0f;
    // The evade request is used up here; left standing, it would turn a later ordinary sidestep
    // into a fast one.
    mFlags &= ~EM014_FLAG_EVADE;
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 199);
    return;
  }
  // The clamp at 0 lets the braking stop the sidestep without pushing it back the other way.
  EmSubAddClampMax(&Velocity().x, Acceleration().x * mSpeed, 0.0f);
  MoveStep(this);
  Turn(this);
  ThinkWhenTimerEnds();
}

void CEm014::ThinkWhenTimerEnds() {
  // The calling routine must have loaded mTimer at its sub-step 0, through SetWaitTime or
  // directly.
  if (EmSubCountDown(mSpeed, &mTimer)) {
    CWork::mStep[2] = 0;
    Think();
  }
}

void CEm014::Routine03() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_HOVER;
  if (SubStep() == 0) {
    float vx = 0.0f;
    float ax = 0.0f;
    if ((mFlags & EM014_FLAG_EVADE) != 0) {
      SetRoutineMotion(-1);
      // The mirror of Routine02: speeds are positive, here 24 to 32, and the acceleration is
      // negative, so the clamp at 0 works from the other side.
      vx = 32.0f - Random() * 8.0f;
      ax = -1.0f;
    } else if (Random() * 100.0f < 50.0f) {
      SetRoutineMotion(4);
      vx = 6.0f;
      ax = -0.2f;
    } else {
      SetRoutineMotion(-1);
      vx = 20.0f - Random() * 2.0f;
      ax = -0.44f;
    }
    Velocity() = FVECTOR{vx, 0.0f, 0.0f, 1.0f};
    Acceleration() = FVECTOR{ax, 0.0f, 0.0f, 1.0f};
    mTimer = 79.0f;
    mFlags &= ~EM014_FLAG_EVADE;
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 254);
    return;
  }
  EmSubAddClampMin(&Velocity().x, Acceleration().x * mSpeed, 0.0f);
  MoveStep(this);
  Turn(this);
  ThinkWhenTimerEnds();
}

void CEm014::Routine04() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_HOVER;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    SetWaitTime();
    const float d = EmSubGetPlayerDist(&mPos);
    // The speed is chosen once on entry and kept while the distance changes. A start at 3000 gives
    // 12, one at exactly 2500 gives 6, and one at 1000 or nearer gives 3.
    Velocity() = FVECTOR{0.0f, 0.0f, d > 2500.0f ? 12.0f : (d > 1000.0f ? 6.0f : 3.0f), 1.0f};
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 298);
    return;
  }
  Turn(this);
  MoveStep(this);
  ThinkWhenTimerEnds();
  EvadeCheck(300.0f);
}

void CEm014::Routine05() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_HOVER;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    SetWaitTime();
    // The opposite sign to Routine04, so the enemy backs off while still turning to the player.
    Velocity() = FVECTOR{0.0f, 0.0f, -2.0f, 1.0f};
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 344);
    return;
  }
  Turn(this);
  MoveStep(this);
  ThinkWhenTimerEnds();
  EvadeCheck(500.0f);
}

void CEm014::Routine06() {
  mFlags |= EM014_FLAG_CHAIN_OFF;
  mStatusFlags |= EM014_STATUS_HIT;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, Routine() == 6 ? 384 : 412);
    return;
  }
  if (mCharTbl.IsEnd()) Think();
}

void CEm014::Routine07() { Routine06(); }

void CEm014::Routine08() {
  mFlags |= EM014_FLAG_CHAIN_OFF;
  mStatusFlags |= EM014_STATUS_SPLIT;
  // One body serves routines 8 and 9. Routine 8 makes the copy; routine 9 skips the effect and
  // SpawnSplit and slides the opposite way, so the two part.
  const bool birth = Routine() == 9;
  if (SubStep() == 0) {
    mSplitTimer = 300.0f;
    SetRoutineMotion(-1);
    if (!birth) {
      // Routine27 has already shown effect 404 when it raised SPLIT_FX, so it is not made twice.
      // The flag is then cleared so that a later split shows its own.
      if ((mFlags & EM014_FLAG_SPLIT_FX) == 0) CEffectBase::Create(3, 404, &mTransform.matrix, kRate);
      mFlags &= ~EM014_FLAG_SPLIT_FX;
      SpawnSplit();
    }
    Velocity() = FVECTOR{birth ? -10.0f : 10.0f, 0.0f, 0.0f, 1.0f};
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, birth ? 485 : 451);
    return;
  }
  mMotionFrame = mDraw.GetFrame(0);
  // The slide is tied to the motion's frames, both ends excluded: frame 11 does not move, frame 12
  // does, frame 40 does not.
  if (mMotionFrame > 11.0f && mMotionFrame < 40.0f) MoveStep(this);
  if (mCharTbl.IsEnd()) Think();
}

void CEm014::Routine09() { Routine08(); }

void CEm014::Routine10() {
  // NODRAW falls with the frame mask, so it is raised each frame here; once Routine01 takes over,
  // nothing renews it and the enemy shows again.
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_NODRAW;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    SetWaitTime();
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 515);
    return;
  }
  Landed();
  if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(1);
}

void CEm014::Routine11() {
  mFlags &= ~EM014_FLAG_CHAIN_OFF;
  mStatusFlags |= EM014_STATUS_ATTACK;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 544);
    return;
  }
  // Movement comes from the motion data here, not from Velocity.
  EmSubApplyMotionMove(this, &mDraw);
  if (mCharTbl.IsEnd()) ChangeRoutine(12);
}

void CEm014::Routine12() {
  mFlags &= ~EM014_FLAG_CHAIN_OFF;
  mStatusFlags |= EM014_STATUS_ATTACK;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 581);
    return;
  }
  EmSubApplyMotionMove(this, &mDraw);
  if (!mCharTbl.IsEnd()) return;
  // Row 3 of a bone matrix is its position. The line from bone 1 to bone 5 at the motion's last
  // frame gives the dive's heading; a bone without a matrix is replaced by mPos.
  const FVECTOR from = mpBoneMatrix[1] != nullptr
                           ? FVECTOR{(*mpBoneMatrix[1])[3][0], (*mpBoneMatrix[1])[3][1], (*mpBoneMatrix[1])[3][2], 1.0f}
                           : mPos;
  const FVECTOR to = mpBoneMatrix[5] != nullptr
                         ? FVECTOR{(*mpBoneMatrix[5])[3][0], (*mpBoneMatrix[5])[3][1], (*mpBoneMatrix[5])[3][2], 1.0f}
                         : mPos;
  FVECTOR angle{};
  EmSubGetDirAngle(&from, &to, &angle);
  // Spreads the heading by up to 50 degrees either way: a random value of 0.75 adds 25 degrees,
  // about 0.436 radians.
  float yaw = angle.y + (Random() * 100.0f - 50.0f) * 0.017453292f;
  Rotation().y = yaw;
  // Converts radians to 65536 units per turn with rounding: 1.5708 becomes 16384, a quarter turn.
  SetYaw16(static_cast<int32_t>(yaw * 65536.0f * 0.15915495f + 0.5f));
  // A pitch of 35 degrees, from which Routine14 starts steering towards the player.
  Rotation().x = -0.61086524f;
  ChangeRoutine(14);
}

void CEm014::Routine13() {}

void CEm014::Routine14() {
  mFlags &= ~EM014_FLAG_CHAIN_OFF;
  mStatusFlags |= EM014_STATUS_ATTACK;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    SetWaitTime();
    Velocity() = FVECTOR{0.0f, 0.0f, 20.0f, 1.0f};
    // Serves both as the time left for yaw steering and as its strength in degrees per frame.
    mTimer2 = 20.0f;
    CWork::mStep[2] = 1;
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 695);
    return;
  }
  const CPlayer* player = Player();
  if (player != nullptr) {
    FVECTOR toward{};
    EmSubGetDirAngle(&mPos, &player->mPos, &toward);
    const auto pitchNow = static_cast<int16_t>(static_cast<int32_t>(Rotation().x * ENEMY_YAW16_PER_RAD));
    const auto pitchGoal = static_cast<int16_t>(static_cast<int32_t>(toward.x * ENEMY_YAW16_PER_RAD));
    const int pitchStep = static_cast<int>(mSpeed * 546.0f);
    // The cast to 16 bits wraps the difference, so the turn takes the short way round: from 32000
    // to -32000 is -64000, which wraps to 1536. The step limit of 546 units is about 3 degrees.
    const int dp = std::clamp(static_cast<int>(static_cast<int16_t>(pitchGoal - pitchNow)), -pitchStep, pitchStep);
    Rotation().x = static_cast<float>(static_cast<int16_t>(pitchNow + dp)) / ENEMY_YAW16_PER_RAD;
    if (!EmSubCountDown(mSpeed, &mTimer2)) {
      // The time left becomes the yaw limit: with 10 remaining it is 1820 units, or 10 degrees, so
      // the steering weakens as the dive goes on.
      const int degrees = static_cast<int>(mTimer2 * 65536.0f * 0.0027777778f + 0.5f) & 0xFFFF;
      const int yawStep = static_cast<int>(static_cast<float>(degrees) * mSpeed);
      const auto yawGoal = static_cast<int16_t>(static_cast<int32_t>(toward.y * ENEMY_YAW16_PER_RAD));
      const int dy = std::clamp(static_cast<int>(static_cast<int16_t>(yawGoal - Yaw16())), -yawStep, yawStep);
      SetYaw16(Yaw16() + dy);
      // Once the player is almost straight ahead, yaw steering ends for this dive; pitch keeps
      // following.
      if (EmSubIsInAngle(&player->mPos, &mPos, Yaw16(), 2731)) mTimer2 = 0.0f;  // 7.5 degrees either side
    } else {
      mTimer2 = 0.0f;
    }
  }
  // From 20 the dive gains 0.5 per frame at mSpeed 1 and reaches its limit of 30 after 20 frames.
  EmSubAddClampMax(&Velocity().z, mSpeed * 0.5f, 30.0f);
  MoveStep(this);
  // Body contact with the player (group 0) ends the dive in the burst; with a gimmick or the
  // scenery it turns back.
  const uint32_t hits = mCollision.GetResults();
  if ((hits & 0x1000) != 0) {
    mTimer2 = 0.0f;
    // The burst is created before the body is put back to mPrevPos, raised and levelled. NODRAW is
    // raised here as well because Routine10 does not run until later.
    CEffectBase::Create(3, 446, &mTransform.matrix, kRate);
    mFlags |= EM014_FLAG_NODRAW;
    ChangeRoutine(10);
    mPos = mPrevPos;
    mPos.y += 50.0f;
    Rotation().x = Rotation().z = 0.0f;
    SetTransform(1.0f);
  } else if ((hits & 0x30000) != 0) {
    mTimer2 = 0.0f;
    ChangeRoutine(0);
  } else if (EmSubCountDown(mSpeed, &mTimer)) {
    ChangeRoutine(0);
  }
}

void CEm014::Routine15() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    mTimer = 40.0f;
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    Rotation().x = Rotation().z = 0.0f;
    CWork::mStep[2] = 1;
  }
  if (!EmSubCountDown(mSpeed, &mTimer)) {
    const float before = mPos.y;
    EmSubApplyMotionMove(this, &mDraw);
    // Keeps the height change of this frame as the vertical speed, so gravity carries on from the
    // motion without a jump: a drop of 12 in the last motion frame is followed by -21 and then
    // -30.
    Velocity().y = mPos.y - before;
  } else {
    ApplyGravity();
  }
  if (Landed()) {
    // Only the position is copied into a unit matrix, so the landing effect ignores the body's
    // rotation.
    FMATRIX at;
    Vu0UnitMatrix(&at);
    at[3][0] = mPos.x;
    at[3][1] = mPos.y;
    at[3][2] = mPos.z;
    CEffectBase::Create(0, 44, &at, kRate);
    ChangeRoutine(Random() * 100.0f < 50.0f ? 16 : 23);
  }
}

void CEm014::Routine16() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    // A random tilt of up to 0.25 radians either way on each axis.
    Rotation().x = (Random() - 0.5f) * 0.5f;
    Rotation().z = (Random() - 0.5f) * 0.5f;
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    CWork::mStep[2] = 1;
  }
  if (SubStep() == 1 && mCharTbl.IsEnd()) CWork::mStep[2] = 2;
  ApplyGravity();
  if (Landed()) ChangeRoutine(17);
}

void CEm014::GroundedFrame(bool setColour) {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2 | EM014_FLAG_LOW;
  if (SubStep() == 0) {
    if (setColour) SetModelColor(0x80808080);
    SetRoutineMotion(-1);
    CWork::mStep[2] = 1;
  }
  Landed();
  // Nothing in this routine lowers the gauge; the enemy stays down for as long as it is above
  // zero.
  if (!(mAngerGauge > 0.0f)) ChangeRoutine(18);
}

void CEm014::Routine17() { GroundedFrame(true); }

void CEm014::Routine18() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) {
    Em014FollowEffect(877, mpBoneMatrix[1]);
    Rotation().x = Rotation().z = 0.0f;
    mTimer2 = 0.0f;
    SetRoutineMotion(-1);
    CWork::mStep[2] = 1;
  }
  // Counts calls, not scaled time, up to 64, to drive the colour ramp below.
  mTimer2 = std::min(mTimer2 + 1.0f, 64.0f);
  const auto t = static_cast<uint32_t>(mTimer2);
  const uint32_t half = static_cast<uint32_t>(mTimer2 / 2.0f);
  // The low byte rises from 128 to 192 while the next two fall to 96, so the full ramp ends at
  // 0x806060C0.
  SetModelColor((128u + t) | ((128u - half) << 8) | ((128u - half) << 16) | (128u << 24));
  EmSubApplyMotionMove(this, &mDraw);
  if (mCharTbl.IsEnd()) {
    // FORM2 survives the frame mask, so it has to be cleared by hand, and this is done before
    // Think picks the next routine.
    mFlags &= ~EM014_FLAG_FORM2;
    Think();
    SetModelColor(0x80808080);
  }
}

void CEm014::KnockedEntry(float vy, float vz, float ay) {
  SetModelColor(0x80808080);
  Rotation().x = Rotation().z = 0.0f;
  SetRoutineMotion(-1);
  // Lifts the body off the ground, since KnockedFrame tests for landing in this same frame and
  // could otherwise end the flight at once.
  mPos.y += 10.0f;
  Velocity() = FVECTOR{0.0f, vy, vz, 1.0f};
  Acceleration() = FVECTOR{0.0f, ay, 0.0f, 1.0f};
  mTimer = 0.0f;
  CWork::mStep[2] = 1;
}

void CEm014::KnockedFrame(int landA, int landB) {
  // mTimer acts as a first-frame latch: the frame of the knock itself is passed over, and from
  // then on a drop in hit points sets the hit stop.
  if (!(mTimer > 0.0f)) {
    mTimer += 1.0f;
  } else if (mHpPrev > mDamageResult.hp) {
    mHitStop = 10.0f;
  }
  // Once falling, the launch's own deceleration is replaced by -1, the same for both launches.
  if (Velocity().y < 0.0f) Acceleration().y = -1.0f;
  EmSubAddFloat(&Velocity().y, Acceleration().y * mSpeed);
  MoveStep(this);
  if (Landed()) ChangeRoutine(Random() * 100.0f < 50.0f ? landA : landB);
}

void CEm014::Routine19() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  // At mSpeed 1 the rise lasts about 33 frames, 23.1 divided by 0.7.
  if (SubStep() == 0) KnockedEntry(23.1f, 0.0f, -0.7f);
  KnockedFrame(20, 24);
}

void CEm014::Routine21() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  // Lower and thrown backwards: the rise is over by the 11th frame, as 15.1 less 11 times 1.4 is
  // below zero.
  if (SubStep() == 0) KnockedEntry(15.1f, -20.0f, -1.4f);
  KnockedFrame(22, 25);
}

void CEm014::LandEntry(float spread, bool) {
  Rotation().x = (Random() - 0.5f) * spread;
  Rotation().z = (Random() - 0.5f) * spread;
  SetRoutineMotion(-1);
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  CWork::mStep[2] = 1;
}

void CEm014::LandFrame(int next, bool motionMove) {
  // Sub-step 2 just records that the motion has ended, which stops its movement; gravity runs in
  // both sub-steps and landing alone leads on to the next routine.
  if (SubStep() == 1) {
    if (motionMove) EmSubApplyMotionMove(this, &mDraw);
    if (mCharTbl.IsEnd()) CWork::mStep[2] = 2;
  }
  ApplyGravity();
  if (Landed()) ChangeRoutine(next);
}

void CEm014::Routine20() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) LandEntry(0.5f, true);
  LandFrame(17, true);
}

void CEm014::Routine22() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) LandEntry(1.0f, true);
  LandFrame(17, true);
}

void CEm014::Routine23() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    CWork::mStep[2] = 1;
  }
  // No motion movement here, unlike Routine24, so the body is moved by gravity alone.
  LandFrame(26, false);
}

void CEm014::Routine24() {
  mFlags |= EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    CWork::mStep[2] = 1;
  }
  LandFrame(26, true);
}

void CEm014::Routine25() { Routine24(); }

// Like Routine17, but it leaves the model colour as it is and plays motion 26.
void CEm014::Routine26() { GroundedFrame(false); }

void CEm014::Routine27() {
  mFlags |= EM014_FLAG_CHAIN_OFF;
  mStatusFlags |= EM014_STATUS_SPLIT;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    CWork::mStep[2] = 1;
  }
  if (SubStep() == 1) {
    mMotionFrame = mDraw.GetFrame(0);
    // Tested with >= because the frame may step past 149 exactly; moving to sub-step 2 keeps the
    // effect from being made again.
    if (mMotionFrame >= 149.0f) {
      CEffectBase::Create(3, 404, &mTransform.matrix, kRate);
      mFlags |= EM014_FLAG_SPLIT_FX;
      CWork::mStep[2] = 2;
    }
  }
  // Routine08 does the actual split. Should the motion end before frame 149, SPLIT_FX is not
  // raised here and Routine08 shows the effect itself.
  if (mCharTbl.IsEnd()) ChangeRoutine(8);
}
