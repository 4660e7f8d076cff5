// The Guitar (weapon 3): its moves (bank 6; the style-0 strikes on bank 16), the rest pose most of
// them end in, the line strike and the orb volley that UpdateWeaponState runs every frame. A volley
// queues orbs beside the player and lets them fly once the button is let go.
#include <algorithm>
#include <cmath>

#include "game/chara/shell/CPl000Shl0d.h"
#include "game/chara/shell/CPl000Shl0e.h"
#include "game/chara/shell/CPl000Shl0f.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CSystemData.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavre";
constexpr uint8_t kGuitarId = 3;
constexpr int kGuitarSoundSet = 3;
constexpr int16_t kGuitarTurnSpeed = 3641;  // 20 degrees a frame

bool Ended(int status) { return status == MOTION_STATE_END; }

// Count and interval entries of volley kinds 0..5, without and with the learned upgrade.
struct SOrbEntries {
  // Both arrays hold Param offsets, not values: index 0 is used without the upgrade, index 1 with
  // it. The values behind the count offsets are floats and pass through CountByte.
  uint32_t count[2];
  uint32_t interval[2];
};
// Row n belongs to volley kind n, so the order is fixed. Rows 0 and 4 name the same entries, so a
// change to those parameters alters both kinds.
constexpr SOrbEntries kOrbEntries[6] = {
    {{0x5c8, 0x5d0}, {0x5cc, 0x5d4}}, {{0x5d8, 0x5e0}, {0x5dc, 0x5e4}}, {{0x5e8, 0x5f0}, {0x5ec, 0x5f4}},
    {{0x5f8, 0x600}, {0x5fc, 0x604}}, {{0x5c8, 0x5d0}, {0x5cc, 0x5d4}}, {{0x654, 0x65c}, {0x658, 0x660}},
};

// A float parameter as the byte the volley counts with (the fraction dropped, kept to 0..255).
uint8_t CountByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }
// The clamp comes before the cast because converting an out-of-range float to int16_t is
// undefined. 3.9 becomes 3 and 40000 becomes 32767.
int16_t LoopCount(float value) { return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f)); }

}  // namespace

// ---- Orb volley ----

void CPlTavre::CreateGuitarOrb() {
  // The attack id is read when an orb is created, not when the volley is requested. A volley
  // requested under id 81 that is still queuing when the action becomes 83 gives its later orbs
  // spread 1.
  const uint8_t spread = static_cast<uint8_t>(mAttackId) == 83 ? 1 : 0;
  CPl000Shl0e::Create(this, GetBoneMatrix(1), mYaw, mOrbSent, static_cast<uint8_t>(GetPlayerNo()), spread);
}

// Begins the volley that RequestOrbs asked for. The assert guards the table index: a kind above 5
// never reaches kOrbEntries, and mOrbCount and mOrbInterval then keep the values they had.
void CPlTavre::StartGuitarOrbs() {
  if (KernelAssertMsg(mOrbKind <= 5, "false", "orb volley kind above 5", SOURCE, __LINE__)) {
    const int learned = (mAbility[3] & 0x2) != 0 ? 1 : 0;
    mOrbCount = CountByte(Param(kOrbEntries[mOrbKind].count[learned]));
    mOrbInterval = Param(kOrbEntries[mOrbKind].interval[learned]);
  }
  // The first orb leaves here without waiting for the interval, so it is already counted and orb
  // numbers start at 1. With a count of 4, UpdateGuitarOrbs has three left to add, and a count of
  // 0 still gives this one.
  mOrbSent = 1;
  CPl000Shl0e::SetAllFlags(GetPlayerNo(), 0);
  CreateGuitarOrb();
  mOrbTimer = mOrbInterval;
}

// Returns true while the volley must keep being updated. Queuing and release are separate: this
// first part adds at most one orb per call, and the part below decides whether the orbs get flag
// 1.
bool CPlTavre::UpdateGuitarOrbs() {
  if (mOrbSent < mOrbCount) {
    mOrbTimer -= TimeRate();
    if (mOrbTimer <= 0.0f) {
      // The timer restarts from the full interval and the overshoot is dropped. With an interval
      // of 10 and a rate of 3 it runs 7, 4, 1, -2, so an orb comes on the fourth call and the next
      // count starts at 10, not 8.
      mOrbTimer = mOrbInterval;
      ++mOrbSent;
      CreateGuitarOrb();
    }
  }
  // Kind 5 ignores the button. Flag 1 is set again on each call, after the creation above, so an
  // orb gets it in the same call that made it, and the volley ends with the last orb.
  if (mOrbKind == 5) {
    CPl000Shl0e::SetAllFlags(GetPlayerNo(), 1);
    return mOrbSent < mOrbCount;
  }
  // For the other kinds a held button keeps the volley alive even after the last orb is queued.
  // Letting go sets flag 1 on the orbs and ends it, and orbs not yet queued are dropped.
  if (HeldAttack()) return true;
  CPl000Shl0e::SetAllFlags(GetPlayerNo(), 1);
  return false;
}

// Only records the request; no orb is made here. The kind must be 0 to 5, the range
// StartGuitarOrbs accepts.
void CPlTavre::RequestOrbs(uint8_t kind) {
  mOrbState = 1;
  mOrbKind = kind;
}

// ---- Shared helpers ----

CWork* CPlTavre::FireGuitarLine(int hand) {
  // The start point is the translation row of the hand's bone matrix: bone 9 for hand 1, bone 13
  // otherwise. Without a matrix the line starts at the player's position.
  const FMATRIX* bone = GetBoneMatrix(hand == 1 ? 9 : 13);
  FVECTOR start = bone != nullptr ? FVECTOR{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f} : mPos;
  start.w = 1.0f;
  FVECTOR end{};
  if (mLockFlag != 0) {
    end = mLockOnPos;
  } else {
    // Without a lock the line slopes down ahead of the player. 0x2aab is 60 degrees where a full
    // turn is 65536, so the end lies 2000 units forward and about 1732 units lower.
    end = FVECTOR{start.x + 2000.0f * Vu0SinAngle16(mYaw), start.y - 2000.0f * Vu0SinAngle16(0x2aab),
                  start.z + 2000.0f * Vu0CosAngle16(mYaw), 1.0f};
  }
  end.w = 1.0f;
  return CPl000Shl0f::Create(this, &start, &end);
}

// Ends a move in the rest pose. GuitarRest is called directly, so the pose gets its first run in
// the same frame. Callers must do nothing more for the old move afterwards, as the attack id has
// already changed to 99.
void CPlTavre::StartGuitarRest() {
  mPrevAttackId = mAttackId;
  mAttackId = 99;
  SetActionAttack(eActAttack, 0, -1);
  GuitarRest();
}

void CPlTavre::SetGuitarRandomMotion() {
  // The two low random bits add 0 to 3, so one of motions 5 to 8 is picked.
  SetMotion(6, static_cast<uint8_t>(5 + (gMtRandom.GetU32() & 3)), -1.0f, 1, 255, 10);
}

bool CPlTavre::GuitarInMeleeSlot() const {
  // The range test must stay first: a slot of -1 or one past the end gives false instead of
  // indexing mWeaponId.
  return mMeleeSlot >= 0 && mMeleeSlot < PL_WEAPON_SLOTS && mWeaponId[mMeleeSlot] == kGuitarId;
}

bool CPlTavre::GuitarStance() const { return mTransformedFlag != 0 && mHoverRequest != 0; }

// Both arguments are Param offsets. The first count limits the passes while the button is held,
// the second is the number of passes played even without it; LoopAgain uses them up.
void CPlTavre::LoadLoops(uint32_t maximum, uint32_t always) {
  mWorkCount[0] = LoopCount(Param(maximum));
  mWorkCount[1] = LoopCount(Param(always));
}

void CPlTavre::HeldCheck() {
  // The flag is only ever cleared here, so once the button has been let go, pressing it again does
  // not bring the loop back.
  if (!HeldAttack()) mWorkFlag[0] = 0;
}

// Call it exactly once per finished pass, since it lowers both counts. With a maximum of 4 and 2
// guaranteed passes, a released button gives 2 passes and a held one 4. If the guaranteed count is
// the larger, it wins over the maximum.
bool CPlTavre::LoopAgain() {
  --mWorkCount[0];
  --mWorkCount[1];
  return mWorkCount[1] > 0 || (mWorkCount[0] > 0 && mWorkFlag[0] != 0);
}

bool CPlTavre::MotionFlagBit() const { return (mTrigger0 & 1) != 0; }

bool CPlTavre::CheckWindowInput(int kind) const {
  // A negative bit is rejected before it can reach IsCommand. The command alone is not enough:
  // slot state 7 or 15 must also be 2.
  const int bit = HoldWindowBit(GetCharType(), kind, mStylishCount.mRank, 0);
  return bit >= 0 && IsCommand(bit) && (mSlotState[7] == 2 || mSlotState[15] == 2);
}

// ---- Rest pose ----

// Id 99: the Guitar held ready; back to neutral after +0x63c frames or once the Guitar is put away.
void CPlTavre::GuitarRest() {
  if (mActStep == 0) {
    SetActionAttr(1);
    if (!GuitarInMeleeSlot()) {
      SetActionNeutral(10);
      return;
    }
    SetMotion(6, 4, -1.0f, 1, 255, 10);
    mWorkTimer[0] = Param(0x63c);
    mActStep = 1;
  } else {
    if (Ended(UpdateMotion())) {
      // The slot is looked at again only when the pose motion ends, so a running pass finishes
      // before the pose gives way. The timer below can end the pose in the middle of a pass.
      if (!GuitarInMeleeSlot()) {
        SetActionNeutral(10);
        return;
      }
      SetMotion(6, 4);
    }
    mWorkTimer[0] -= TimeRate();
    if (mWorkTimer[0] <= 0.0f) {
      SetActionNeutral(10);
      return;
    }
  }
  // A split player also gives up the pose when the main player's style state is 2. The test
  // against this keeps the main player from reacting to itself.
  if (IsSplitPlayer()) {
    const CPlayer* main = GameGetPlayer();
    if (main != nullptr && main != this && main->mStyleState == 2) SetActionNeutral(10);
  }
}

// ---- Guitar moves ----

// Id 80.
void CPlTavre::GuitarCombo1() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(6, 3);
    mActStep = 1;
    return;
  }
  if (AtEndElseMove()) {
    StartGuitarRest();
  }
}

int CPlTavre::StrumVariant() const {
  int variant = 1;
  // Stick state 2 skips the sector, which leaves variant 1. Sectors other than 1 and 3 give
  // variant 1 as well.
  if (GetStickState() != 2) {
    const int cls = GetStickSector();
    if (cls == 1) variant = 2;
    if (cls == 3) variant = 3;
  }
  // The automatic combo's route names the variant it wants one higher (1 leaves the stick's).
  if (gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 1 && mAutoStepParam >= 2 && mAutoStepParam <= 4) {
    // This overrides the stick: route value 2 gives variant 1, 3 gives variant 2 and 4 gives
    // variant 3.
    variant = mAutoStepParam - 1;
  }
  return variant;
}

// Ids 81 and 82: three variants by the stick; variants 1 and 2 loop while the button is held and
// queue orbs.
void CPlTavre::GuitarStrum() {
  // Worked out on each call but read only in step 0. After that mActStep carries the choice, so
  // moving the stick during the strum does not switch variants.
  const int variant = StrumVariant();
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      mPrevAttackId = mAttackId;
      // Id 82 is folded into 81 here, while mPrevAttackId keeps the id the move came in with.
      mAttackId = 81;
      if (variant == 1) {
        SetGuitarRandomMotion();
        mActStep = 1;
      } else if (variant == 2) {
        SetMotion(6, 30);
        mActStep = 2;
      } else {
        const uint16_t current = mMainMotionId;
        // A motion id is the bank in the high byte and the number in the low byte. If motion 14 or
        // 40 of bank 6 is still current, the repeat uses 40 instead of starting 14 again.
        if (current == (6 << 8 | 14) || current == (6 << 8 | 40)) {
          SetMotion(6, 40, 20.0f);
        } else {
          SetMotion(6, 14);
        }
        mWorkFlag[2] = 0;
        mActStep = 3;
      }
      mWorkFlag[1] = 0;
      mActSubStep = 0;
      break;
    case 1:
    case 2: {
      const bool first = mActStep == 1;
      // Runs once, on the first update after step 0. Repeating it would reload the loop counts and
      // request a new volley on each frame.
      if (mActSubStep == 0) {
        mWorkFlag[0] = 1;
        RequestOrbs(first ? 0 : 1);
        LoadLoops(first ? 0x5a8 : 0x5b0, first ? 0x5ac : 0x5b4);
        mActSubStep = 1;
      }
      HeldCheck();
      if (Ended(UpdateMotion())) {
        const bool again = LoopAgain();
        // A stored window input wins over both another loop and the closing motion, but only at
        // the end of a pass. It is stored further down, so an input on the ending frame is too
        // late for this test.
        if (!first && mWorkFlag[1] != 0) {
          mPrevAttackId = mAttackId;
          mAttackId = 83;
          SetActionAttack(eActAttack, 0, -1);
          GuitarHoldCombo();
          return;
        }
        if (again) {
          // Variant 1 repeats the motion rolled in step 0 by taking the low byte of the current
          // id; it does not roll again. Variant 2 repeats motion 30.
          SetMotion(6, first ? static_cast<uint8_t>(mMainMotionId & 0xFF) : 30, -1.0f, 1, 255, 10);
        } else {
          const uint8_t closing = first ? static_cast<uint8_t>(9 + (gMtRandom.GetU32() & 1)) : 33;
          SetMotion(6, closing, -1.0f, 1, 255, 10);
          mOrbState = 3;
          mWorkFlag[2] = 0;
          mActStep = 4;
        }
      }
      if (!first && CheckWindowInput(15)) mWorkFlag[1] = 1;
      break;
    }
    case 3:
      if (Ended(UpdateMotion())) {
        StartGuitarRest();
        return;
      }
      // mWorkFlag[2] lets the effect start once per move, however many frames the motion bit stays
      // set.
      if (mWorkFlag[2] == 0 && MotionFlagBit()) {
        ScriptEffect(705, 2, true, 0);
        mWorkFlag[2] = 1;
      }
      break;
    default:
      if (Ended(UpdateMotion())) {
        StartGuitarRest();
        return;
      }
      if (mWorkFlag[2] == 0 && MotionFlagBit()) {
        ScriptEffect(910, 2, true, 0);
        mWorkFlag[2] = 1;
      }
      GroundMove();
      break;
  }
}

// Id 83: the held strum that moves while the window lasts and spreads its orbs.
void CPlTavre::GuitarHoldCombo() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      SetMotion(6, 11);
      StartHoldWindow(15, Param(0x608), Param(0x60c), Param(0x610));
      mWorkYaw[0] = mYaw;
      mWorkFlag[0] = 0;
      mWorkFlag[1] = 1;
      mWorkTimer[0] = Param(0x614);
      Spark();
      EffectOnBone(EffectNo(85, 125), 0, false);
      mActStep = 1;
      break;
    case 1:
      // The end of the window is only noted here. The closing motion waits for the current pass to
      // finish.
      if (!UpdateHoldWindow()) mWorkFlag[0] = 1;
      if (Ended(UpdateMotion())) {
        if (mWorkFlag[0] != 0) {
          SetMotion(6, 12);
          mActStep = 2;
        } else {
          SetMotion(6, 41, 61.0f);
          // Stops the GroundMove below, so within this step only the first motion moves the player
          // and the repeats of motion 41 stay in place.
          mWorkFlag[1] = 0;
        }
      }
      if (mWorkFlag[1] != 0) GroundMove();
      break;
    default:
      if (AtEndElseMove()) {
        TriggerA(2, 1u << 21, 1u << 29);
        StartGuitarRest();
      }
      break;
  }
}

// Ids 84 and 85: the rush; with the learned ability and the button held it loops and queues orbs.
void CPlTavre::GuitarRush() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      SetMotion(6, 16, -1.0f, 1, 255, 5);
      Turn(0x3fc);
      mWorkFlag[1] = 1;
      EffectOnBone(EffectNo(54, 121), 1, false);
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        TriggerA(1, 1u << 22, 1u << 25);
        StartGuitarRest();
        return;
      }
      // The loop needs the motion's event 1, the ability bit and a held button together. Otherwise
      // motion 16 plays out and the rush ends in the rest pose.
      if (Event(1) && (mAbility[2] & (1u << 21)) != 0 && HeldAttack()) {
        SetMotion(6, 17);
        // The same trigger as at the end of motion 16. Going to step 2 leaves that branch behind,
        // so one rush raises it once.
        TriggerA(1, 1u << 22, 1u << 25);
        EffectOnBone(EffectNo(55, 122), 1, false);
        mWorkFlag[0] = 1;
        RequestOrbs(2);
        LoadLoops(0x5b8, 0x5bc);
        mActStep = 2;
      }
      break;
    case 2:
      HeldCheck();
      if (Ended(UpdateMotion())) {
        if (LoopAgain()) {
          SetMotion(6, 43, 56.0f);
          TriggerA(1, 1u << 23, 1u << 26);
          // From the first repeat on, the rush no longer moves forward, and neither does its
          // closing motion.
          mWorkFlag[1] = 0;
        } else {
          SetMotion(6, 36);
          mOrbState = 3;
          mActStep = 3;
        }
      }
      break;
    default:
      if (Ended(UpdateMotion())) {
        StartGuitarRest();
        return;
      }
      break;
  }
  if (mWorkFlag[1] != 0) {
    // The rush stops advancing once the locked target is within +0x400, so it does not run through
    // it. The distance is horizontal, so height plays no part; without a lock it keeps moving.
    const bool close = mLockFlag != 0 && std::hypot(mLockOnPos.x - mPos.x, mLockOnPos.z - mPos.z) <= Param(0x400);
    if (!close) GroundMove();
  }
}

// Ids 86 and 87: a dash that slashes on arrival; 87 ends in a kind-5 volley.
void CPlTavre::GuitarDashSlash() {
  const bool second = static_cast<uint8_t>(mAttackId) == 87;
  const float distance = TargetDistance();
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x404);
      SetMotion(6, 21, -1.0f, 1, 255, 5);
      mWorkFlag[0] = 0;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        const uint32_t time = second ? 0x4b4 : 0x408;
        const uint32_t length = second ? 0x4b8 : 0x40c;
        mWorkTimer[0] = Param(time);
        // The speed is chosen so that the length is covered in the given time: 300 units in 20
        // frames would be 15 a frame. A time of 0 gives speed 0 instead of a division by zero.
        SetSpeed(Param(time) != 0.0f ? Param(length) / Param(time) : 0.0f, 0.0f);
        SetMotion(6, second ? 19 : 35);
        EffectOnBone(EffectNo(53, 120), 1, false);
        mActStep = 2;
        break;
      }
      if (distance > Param(0x414)) GroundMove();
      // From this event on DropCheck runs after each step, through the whole dash, until event 1
      // of the final motion clears the flag again.
      if (Event(1)) mWorkFlag[0] = 1;
      break;
    case 2: {
      UpdateTurn();
      UpdateMotion();
      const FMATRIX& push = mCollision.mCorrection[0];
      // The horizontal length of the collision correction, read before this frame's move. A large
      // value means something is holding the player back.
      const float pushBack = std::hypot(push.m[3][0], push.m[3][2]);
      MoveOnFloor(mYaw);
      mWorkTimer[0] -= TimeRate();
      // Three things end the dash: the time is up, the push back exceeds +0x410, or the target is
      // nearer than +0x414. The distance was taken before this frame's move.
      if (mWorkTimer[0] < 0.0f || pushBack > Param(0x410) || distance < Param(0x414)) {
        SetMotion(6, 20);
        // Kind 5 is the volley that goes on without the button, so the slash sends all its orbs
        // even if the player lets go.
        if (second) RequestOrbs(5);
        mActStep = 3;
      }
      break;
    }
    default:
      GroundMove();
      if (Event(1)) mWorkFlag[0] = 0;
      if (Ended(UpdateMotion())) {
        TriggerA(1, 1u << 21, 1u << 24);
        StartGuitarRest();
        return;
      }
      break;
  }
  if (mWorkFlag[0] != 0) DropCheck();
}

// Id 88: the air strum; it sinks no faster than +0x44c while its loop runs.
void CPlTavre::GuitarAirStrum() {
  switch (mActStep) {
    case 0:
      SetMotion(6, 15, -1.0f, 1, 255, 3);
      // The drift follows this saved heading rather than mYaw, so turning to the target does not
      // bend the path.
      mWorkYaw[1] = mWorkYaw[0];
      RequestOrbs(3);
      mWorkFlag[0] = 1;
      LoadLoops(0x5c0, 0x5c4);
      Turn(0x438);
      SetSpeed(Param(0x43c), Param(0x440));
      SetVelocity(1, Param(0x444), Param(0x448));
      Velocity().x = Velocity().z = 0.0f;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      HeldCheck();
      if (Ended(UpdateMotion())) {
        if (LoopAgain()) {
          SetMotion(6, 42, 7.0f);
        } else {
          SetMotion(6, 34);
          mWorkFlag[1] = 0;
          mActStep = 2;
        }
      }
      AirMove(mWorkYaw[1]);
      // The deceleration can take the speed below zero, which would carry the player backwards.
      if (mGroundSpeed < 0.0f) ClearSpeed();
      // Caps the fall: with a limit of -2, a velocity of -2.5 is set back to -2 and the vertical
      // acceleration becomes 0. Step 2 later restores the pull of -1.5.
      if (Velocity().y < Param(0x44c)) SetVelocity(1, Param(0x44c), 0.0f);
      break;
    case 2:
      // No AirMove runs in this step, so the player hangs in place until event 1 or the end of the
      // motion starts the fall.
      if (Ended(UpdateMotion()) || Event(1)) {
        Accel().y = -1.5f;
        mActStep = 3;
      } else if (mWorkFlag[1] == 0 && MotionFlagBit()) {
        ScriptEffect(910, 2, true, 0);
        mWorkFlag[1] = 1;
      }
      break;
    default:
      // The end of the motion is not looked at here; the landing test below is what finishes the
      // move.
      UpdateMotion();
      AirMove(mWorkYaw[1]);
      break;
  }
  if (Velocity().y <= 0.0f && CheckGround(0.0f)) SetActionLand();
}

// Id 89: from the rest pose it skips 16/0 and plays 16/1 and then 16/20.
void CPlTavre::GuitarStyleStrike() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      mWorkYaw[0] = mYaw;
      Turn(0x47c);
      // The current motion, not the attack id, tells whether the player was resting, so this must
      // be read before SetMotion replaces it. Motion 16/0 ends in the rest pose, from where the
      // next strike takes this branch.
      if (mMainMotionId == (6 << 8 | 4)) {
        SetMotion(16, 1);
        mActStep = 2;
      } else {
        SetMotion(16, 0);
        mActStep = 1;
      }
      break;
    case 1:
      UpdateTurn();
      if (AtEndElseMove()) {
        StartGuitarRest();
      }
      break;
    case 2:
      UpdateTurn();
      if (AtEndElseMove()) {
        SetMotion(16, 20, 21.0f);
        mWorkFlag[0] = 0;
        mActStep = 3;
      }
      break;
    default:
      if (Ended(UpdateMotion())) {
        StartGuitarRest();
        return;
      }
      PausedMove(0);
      break;
  }
}

void CPlTavre::GuitarStyleAirStrike1() { GuitarStyleAirStrike(false); }

void CPlTavre::GuitarStyleAirStrike2() { GuitarStyleAirStrike(true); }

// Ids 90 and 91: the air strikes.
void CPlTavre::GuitarStyleAirStrike(bool second) {
  if (mActStep == 0) {
    SetMotion(16, second ? 8 : 7);
    StartTurnToTarget(kGuitarTurnSpeed, Param(second ? 0x49c : 0x488), 2);
    ClearSpeed();
    SetVelocity(1, Param(second ? 0x4a8 : 0x494), Param(second ? 0x4ac : 0x498));
    Velocity().x = Velocity().z = 0.0f;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  // Landing has already changed the action, so nothing of the strike may run after it.
  if (LandingCheck()) return;
  if (Ended(UpdateMotion())) {
    // The jump takes over the current vertical velocity, so the fall continues without a jolt.
    SetActionJump(8, 0, Velocity().y, -1.5f);
    return;
  }
  if (Event(1)) Accel().y = -1.5f;
  MoveWithGravityByMotion(mYaw, 1.0f);
  if (mGroundSpeed < 2.0f) ClearSpeed();
}

// Id 92: three strikes and a closing one.
void CPlTavre::GuitarStyleRepeat() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x47c);
    SetMotion(16, 3);
    mWorkCount[0] = 2;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (mActStep == 1) {
    if (Ended(UpdateMotion())) {
      // Starting from 2, the ends of the passes give 1, 0 and -1: motion 3 plays once, motion 21
      // twice, and the third end starts the closing motion 4.
      if (--mWorkCount[0] < 0) {
        SetMotion(16, 4);
        mActStep = 2;
      } else {
        SetMotion(16, 21, 31.0f);
      }
    }
    GroundMove();
    return;
  }
  if (Ended(UpdateMotion())) {
    StartGuitarRest();
    return;
  }
  if (Event(1)) ScriptEffect(910, 2, false, 0);
  GroundMove();
}

// Id 93.
void CPlTavre::GuitarStyleSlam() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x47c);
    SetMotion(16, 5);
    Spark();
    mActStep = 1;
    return;
  }
  UpdateTurn();
  // Must come before the event tests: once the rest pose has begun, the events would be those of
  // another motion.
  if (Ended(UpdateMotion())) {
    StartGuitarRest();
    return;
  }
  if (Event(1)) ScriptEffect(910, 2, false, 0);
  if (Event(2)) EffectOnBone(16, 0, false);
  GroundMove();
}

// Id 94: the charge grows while the button is held and sets the burst's level.
void CPlTavre::GuitarStyleChargeWave() {
  const float rate = TimeRate();
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x4dc);
      SetMotion(16, 9);
      // Half a turn from the facing, so the motion's travel is applied the opposite way. The cast
      // wraps: 0x1000 becomes -0x7000, the same direction as 0x9000. It is fixed here and does not
      // follow later turning.
      mWorkYaw[0] = static_cast<int16_t>(mYaw - 0x8000);
      mWorkTimer[0] = mWorkTimer[1] = 0.0f;
      mWorkFlag[0] = mWorkFlag[1] = 1;
      mWorkFlag[2] = 0;
      EffectOnBone(58, 1, false);
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      mWorkTimer[0] += rate;
      if (mWorkTimer[0] > Param(0x4e4) && mWorkFlag[2] == 0) {
        gMseGrm.PlaySlotSe3d(11 + static_cast<int>(gMtRandom.GetU32() & 1), mPos, kGuitarSoundSet);
        mWorkFlag[2] = 1;
      }
      if (mWorkTimer[0] > Param(0x4e8)) {
        // The timer starts at 0, so the first sound comes as soon as +0x4e8 is passed; later ones
        // follow after 15 to 19 units. It counts with the work rate, not the rate of the charge.
        mWorkTimer[1] -= gWorkRate.mRate[0];
        if (mWorkTimer[1] < 0.0f) {
          mWorkTimer[1] = 15.0f + static_cast<float>(gMtRandom.GetU32() % 5);
          gMseGrm.PlaySe3d(0, 66 + static_cast<int>(gMtRandom.GetU32() % 3), mPos, 0, 0, 0);
        }
      }
      // Until +0x4e0 has passed, letting go has no effect, which gives the charge a minimum
      // length. After that one frame without the button ends it for good, though the wave waits
      // for the motion's end.
      if (mWorkTimer[0] > Param(0x4e0) && !IsHeld(PAD_CIRCLE)) mWorkFlag[0] = 0;
      if (Ended(UpdateMotion())) {
        if (mWorkFlag[0] != 0) {
          // The restart and the frame after it stand still.
          SetMotion(16, 22, 51.0f);
          mWorkFlag[1] = 0;
          break;
        }
        SetMotion(16, 10);
        // The comparisons are strict. With thresholds of 30 and 60, a charge of 30 gives level 0,
        // 60 gives level 1 and 61 gives level 2.
        mWorkCount[0] = mWorkTimer[0] > Param(0x4e8) ? 2 : mWorkTimer[0] > Param(0x4e4) ? 1 : 0;
        mWorkTimer[2] = 1.0f;
        mActSubStep = 0;
        mActStep = 2;
        break;
      }
      if (mWorkFlag[1] != 0) MoveOnFloorByMotion(mWorkYaw[0], 1.0f);
      mWorkFlag[1] = 1;
      break;
    default:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        StartGuitarRest();
        return;
      }
      MoveOnFloorByMotion(mWorkYaw[0], 1.0f);
      if (mActSubStep == 0) {
        mWorkTimer[2] -= rate;
        if (mWorkTimer[2] < 0.0f) {
          // Set before the level is checked, so the burst is tried once per move even when the
          // assert fails. At a rate of 1 the timer runs 0, -1, so this happens on the second frame
          // of the step.
          mActSubStep = 1;
          if (!KernelAssertMsg(mWorkCount[0] >= 0 && mWorkCount[0] <= 2, "false", "charge level above 2", SOURCE,
                               __LINE__)) {
            break;
          }
          CPl000Shl0d::CreateBurst(this, GetBoneMatrix(1), mYaw, static_cast<uint8_t>(mWorkCount[0]));
          TriggerA(1, 1u << 26);
          // The sounds add up: level 1 plays 13, level 2 plays 13 and 14.
          if (mWorkCount[0] >= 1) gMseGrm.PlaySlotSe3d(13, mPos, kGuitarSoundSet);
          if (mWorkCount[0] == 2) gMseGrm.PlaySlotSe3d(14, mPos, kGuitarSoundSet);
        }
      }
      break;
  }
}

// Id 95: the dive from the air.
void CPlTavre::GuitarAirDive() {
  switch (mActStep) {
    case 0:
      if (mMeleeSlot >= 0 && mMeleeSlot < PL_WEAPON_SLOTS) mWeaponIdInHand = mWeaponId[mMeleeSlot];
      Turn(0x418);
      SetMotion(6, 25);
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        SetMotion(6, 26);
        SetVelocity(1, Param(0x420), 0.0f);
        SetSpeed(Param(0x424), 0.0f);
        // UpdateTurn has run until now; from here the dive keeps this heading.
        mWorkYaw[0] = mYaw;
        mWorkTimer[0] = Param(0x41c);
        EffectOnBone(EffectNo(49, 117), 1, false);
        mActStep = 2;
      } else {
        AddMotionTrans(3);
      }
      break;
    case 2:
      MoveAlongYaw(mWorkYaw[0]);
      mWorkTimer[0] -= TimeRate();
      if (Ended(UpdateMotion())) {
        // The timer falls each frame but counts only at the end of a pass, so the dive lasts whole
        // passes. A time of 25 with a 10-frame motion gives 30 frames.
        if (mWorkTimer[0] >= 0.0f) {
          SetMotion(6, 26);
        } else {
          SetMotion(6, 27);
          mActStep = 3;
        }
      }
      break;
    default:
      if (Ended(UpdateMotion())) {
        TriggerA(1, 1u << 17, 1u << 21);
        // Near the ground the player is set 5 units above the floor before the next action takes
        // over.
        if (CheckGround(0.0f)) mPos.y = mFloorHeight + 5.0f;
        if (GuitarStance()) {
          SetActionNeutral(10);
        } else {
          SetActionJumpType7();
        }
        return;
      }
      AddMotionTrans(3);
      break;
  }
}

void CPlTavre::AimGuitarShot() {
  // Without a lock the facing stays as it is, and FireGuitarLine then aims along it.
  if (mLockFlag == 0) return;
  mYaw = CalcYawToPos(&mLockOnPos);
  SetGunStance(40.0f);
}

// Id 96: two line strikes from the hands; in the Guitar stance a press repeats it.
void CPlTavre::GuitarAirShot() {
  if (mActStep == 0) {
    if (mMeleeSlot >= 0 && mMeleeSlot < PL_WEAPON_SLOTS) mWeaponIdInHand = mWeaponId[mMeleeSlot];
    SetMotion(6, 23);
    AimGuitarShot();
    mWorkFlag[0] = 0;
    mActStep = 1;
  } else {
    // The result is kept and acted on last, so events on the final frame still fire their lines.
    const bool ended = Ended(UpdateMotion());
    if (Event(1)) FireGuitarLine(0);
    if (Event(2)) FireGuitarLine(1);
    if (GuitarStance()) {
      if (IsPressed(PAD_SQUARE)) mWorkFlag[0] = 1;
      // A press at any time in the motion is remembered until event 3. The repeat then alternates
      // between motions 23 and 24 and clears the flag, so another repeat needs a new press.
      if (Event(3) && mWorkFlag[0] != 0) {
        if (mMainMotionId == (6 << 8 | 23)) {
          SetMotion(6, 24, -1.0f, 1, 255, 5);
        } else {
          SetMotion(6, 23, 13.0f, 1, 255, 5);
        }
        mWorkFlag[0] = 0;
        AimGuitarShot();
      }
    }
    if (ended) {
      if (GuitarStance()) {
        SetActionNeutral(5);
      } else {
        SetActionJumpType7();
      }
      return;
    }
    AddMotionTrans(3);
  }
  // Reached in the first step too, so the stick steers from the start; the return above skips it
  // once the next action is set.
  SteerByStick(0);
}
