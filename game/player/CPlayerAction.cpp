// The player's actions: the action tables, the change of action and the setters the game calls,
// with the gauges, the air-action counters and the seize handshake that live with them.
#include <algorithm>
#include <cmath>

#include "game/effect/CEfcPubRequest.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "mw/MSE/MseGrm.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

// Changes the player's action and keeps the state that depends on it. SetActionKind selects the
// handler and rewinds its step, ChangeAction loads flags and attributes and wipes the per-action
// scratch, and SetAction does both. The setters above them choose motion, speed and counters first
// and usually call SetAction near the end, so flags, scratch or a step that must survive are
// written after it. The gauge functions clamp their values and honour the hold flags, and the
// seize functions tie a holder to the player through a kind and a ticket.
constexpr const char* SOURCE = "game/CPlayerAction";
// The motion bank of the seize motions: the holder's own, handed over while it holds the player.
constexpr int CAUGHT_MOTION_BANK = 32;

// Without a mediator or an enemy set controller the answer is no, which selects the relaxed idle
// motions.
bool IsBusyWithEnemies() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr && mediator->mpEnemySetCtrl->IsBusy();
}

uint8_t AddAttackCount(uint8_t count) {
  // Stepping back by 2 keeps odd and even counts alternating, and the counter never gets near the
  // wrap of its 8 bits: 99, 100, 99, 100.
  const int next = count + 1;
  // A counter that reached 100 alternates between 99 and 100.
  return static_cast<uint8_t>(next > 100 ? next - 2 : next);
}

void Decrement(uint8_t* counter) {
  // An unsigned counter at 0 would wrap to 255 and hand out moves, so it stays at 0.
  if (*counter > 0) --*counter;
}

}  // namespace

// Indexed by action id: the first column becomes mActionKind, the second mUpperState. Rows must
// stay in the order of the ids, and a missing row would silently be filled with zeros.
const uint32_t PlayerActionTbl[PL_ACTION_NUM][2] = {
    {0, 0},   {1, 0},   {2, 0},   {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},
    {10, 10}, {11, 0},  {12, 12}, {13, 13}, {14, 14}, {15, 0},  {16, 0},  {17, 17}, {18, 0},  {19, 0},
    {20, 0},  {21, 0},  {22, 0},  {23, 0},  {24, 0},  {25, 0},  {26, 0},  {27, 0},  {28, 0},  {29, 0},
    {30, 0},  {31, 0},  {32, 0},  {33, 0},  {34, 0},  {35, 0},  {36, 0},  {37, 0},  {38, 0},  {39, 0},
    {40, 0},  {41, 0},  {42, 0},  {43, 0},  {44, 0},  {45, 0},  {46, 0},  {47, 0},
};

// The first column holds the action attributes, the second the state flags. A 0 in the second
// column means the current flags carry over: the dash, row 24, stays on the ground or in the air
// as it began.
const uint32_t PlayerActionAttrTbl[PL_ACTION_NUM][2] = {
    {0x100B, 0x1},           {0x1C1B, 0x1},           {0x1C19, 0x80001},       {0x1C19, 0x80001},
    {0x1C19, 0x80001},       {0x1001, 0x1},           {0xC08, 0x2},            {0xC08, 0x2},
    {0x1C01, 0x1},           {0xC08, 0x2},            {0x1C2B, 0x20001},       {0x1C2B, 0x1},
    {0x1C29, 0xA0001},       {0x1C29, 0xA0001},       {0x1C0B, 0x80001},       {0x3801, 0x20001},
    {0x3801, 0x20001},       {0x400, 0},              {0x1001001, 0x1},        {0x1001801, 0x40001},
    {0x1001800, 0},          {0x1000000, 0},          {0x1001401, 0x1},        {0x1000400, 0x2},
    {0x1000400, 0},          {0x1000000, 0},          {0x1000000, 0},          {0x1000400, 0},
    {0x1000400, 0},          {0x1000400, 0},          {0x1000800, 0},          {0x800, 0x2},
    {0x800, 0x2},            {0xC00, 0x2},            {0, 0x1},                {0x400, 0x2},
    {0x1, 0},                {0x400, 0x100002},       {0x400, 0x100002},       {0x400, 0x100002},
    {0, 0x100002},           {0x8, 0x2},              {0x2, 0x1},              {0x1000000, 0},
    {0x81000000, 0},         {0x81000000, 0x1},       {0x81000000, 0},         {0x81000000, 0},
};

// Callers that want only half of this, such as shooting with the upper body, use one of the two
// functions directly.
void CPlayer::SetAction(int id) {
  SetActionKind(id);
  ChangeAction(id);
}

// An id out of range leaves the running action untouched. The step goes back to 0 so that the new
// handler begins with its set-up.
void CPlayer::SetActionKind(int id) {
  if (!KernelAssert(id >= 0 && id < PL_ACTION_NUM, "false", SOURCE, __LINE__)) return;
  mActionKind = static_cast<int32_t>(PlayerActionTbl[id][0]);
  mActStep = 0;
}

// Leaves mActionKind and mActStep alone, so called by itself it changes the action's flags and
// upper-body state while the running handler continues at its step.
void CPlayer::ChangeAction(int id) {
  if (!KernelAssert(id >= 0 && id < PL_ACTION_NUM, "false", SOURCE, __LINE__)) return;
  mPrevAction = mAction;
  mAction = id;
  mUpperState = static_cast<int32_t>(PlayerActionTbl[id][1]);
  mUpperStep = 0;
  mGunStep[0] = mGunStep[1] = 0;
  mLean = 0.0f;
  mActionFlag = 0;
  // Whatever comes next was not started by an automatic route (its step raises the flag again).
  mAutoAttackStarted = 0;
  // A chained attack goes on: the style counter's pending actions start decaying.
  if (mStateFlags & PL_STATE_CHAINED) mStylishCount.Activate();
  // The chained bit has been tested above and the old flags are saved here, both before the table
  // row can replace them.
  mPrevStateFlags = mStateFlags;
  // The table is read as a flat array of pairs: id 5 has its attributes at index 10 and its flags
  // at 11.
  const uint32_t flags = mpActionAttrTable[id * 2 + 1];
  if (flags != 0) {
    mStateFlags = flags;
  } else {
    mStateFlags &= ~PL_STATE_GUARDING;
  }
  mActionAttr = mpActionAttrTable[id * 2];
  if (mPrevAction == eActCharacter) gMseGrm.PlaySe3d(0, 99, mPos, 0, 0, 0);
  // Only one roll straight after another keeps the count.
  if (mPrevAction == eActRoll && id != eActRoll) mRollCount = 0;
  // Going between guard and guard hit leaves the guard effect running; any other action asks for
  // it to stop. The split player has its own effect id.
  if (id != eActGuard && id != eActGuardHit) gEfcPubStop.Raise(IsSplitPlayer() ? 113 : 31);
  bool bonus = false;
  // The loop clears all slots and does not stop at the first hit; one slot in state 2 is enough to
  // reset the bonus timer.
  for (int32_t& state : mSlotState) {
    bonus = bonus || state == 2;
    state = 0;
  }
  if (bonus) mStyleBonusTimer = 0.0f;
  mCharCommandLatch = 0;
  // Parameters for the new action have to be stored after this point. mActionTimer is deliberately
  // absent from the wipe list's effect: setters such as SetActionNeutral fill it before they call
  // SetAction.
  mActionScratch[0] = mActionScratch[1] = 0;
  mActionWork[0] = mActionWork[1] = 0;
  OnActionChange();
}

// Tries the candidates in order: hovering, a latched guard, the gun stance and last the idle. The
// speeds and the attack id are cleared whichever wins, and the w components are kept.
void CPlayer::SetActionNeutral(uint8_t blend) {
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, Velocity().w};
  Accel() = FVECTOR{0.0f, 0.0f, 0.0f, Accel().w};
  mPrevAttackId = mAttackId;
  mAttackId = 0;
  mNeutralBlend = blend;
  // A hover request counts only while transformed; otherwise it is dropped below.
  if (mTransformedFlag != 0 && mHoverRequest != 0) {
    SetMotion(6, 52, -1.0f, 255, 0, blend);
    SetAction(eActHoverIdle);
    return;
  }
  mHoverRequest = 0;
  const bool guardLatched = mStyle == 3 && mStyleState != 0;
  // The guard is tried only on the ground, and a refusal falls through to the next candidate.
  if (guardLatched && (mStateFlags & PL_STATE_AIR) == 0 && SetActionGuard(0, 0)) return;
  if (mGunStance != 0) {
    SetActionGunStance(blend, true);
    return;
  }
  mActionTimer[0] = 2.0f;
  mActionTimer[1] = 600.0f;
  mGunStanceKind = 2;
  mGunAttackCount = mMeleeAttackCount = mThirdAttackCount = 0;
  // Kind 2 is the straight wall run, the default until SetActionWallRun names another.
  mWallRunKind = 2;

  const bool busy = IsBusyWithEnemies();
  const bool specialForm = mCostumeSpecial != 0 && mTransformedFlag != 0;
  switch (GetCharType()) {
    case 3:
      if (busy) {
        // The special form uses banks 7 and 8, the others 3 to 5. A weapon form of 5 gives 8 in
        // the first case and 5 in the second.
        const int bank = specialForm ? 7 + std::min(mWeaponForm, 1) : 3 + std::clamp(mWeaponForm, 0, 2);
        SetMotion(static_cast<uint8_t>(bank), 0, -1.0f, 255, 0, blend);
      } else {
        SetMotion(0, specialForm ? 49 : 0, -1.0f, 255, 0, blend);
      }
      break;
    case 1:
      SetMotion(0, 0, -1.0f, 255, 0, blend);
      break;
    default:
      if (mStyle == 0 && GetWeaponState(0) != 0 && mWeaponIdInHand == 0) {
        // The sword is thrown: the empty-handed idle.
        SetMotion(13, 6, 10.0f, 255, 0, blend);
        // Replaces the 2.0 set above with a wait that does not run out in practice.
        mActionTimer[0] = 1000000.0f;
      } else if (busy) {
        const int id = mWeaponIdInHand;
        // Weapon 4 takes bank 7, while 3, 10 and 11 share the common bank 0. An id outside 0 to 11
        // leaves the current motion playing.
        if (id >= 0 && id <= 11) {
          const int bank = id == 3 || id == 10 || id == 11 ? 0 : 3 + id;
          SetMotion(static_cast<uint8_t>(bank), 0, -1.0f, 255, 0, blend);
        }
      } else {
        SetMotion(0, 0, -1.0f, 255, 0, blend);
      }
      break;
  }
  SetAction(eActNeutral);
}

// Without the motion the aim row stays at -1. With it, the row is calculated before the two shot
// motions are set, after the weapon in hand has been brought up to date.
void CPlayer::SetActionGunStance(uint8_t blend, bool withMotion) {
  mNeutralBlend = blend;
  mAttackId = 0;
  mActionFlag = 0;
  mWeaponIdInHand = mWeaponId[mGunSlot];
  mGunStanceKind = 2;
  mAimRow = -1;
  if (withMotion) {
    CalcAimRow();
    SetGunShotMotion(1, blend, false);
    SetGunShotMotion(0, blend, false);
  }
  SetAction(eActGunStance);
}

// A neutral stick shoots standing; otherwise the player aims to move toward the stick, and
// mTargetYaw follows it.
void CPlayer::SetActionShoot(int mode) {
  const bool neutral = GetStickState() == 2;
  if (!neutral) {
    mGunStanceKind = 0;
    mTargetYaw = GetStickYaw();
  }
  const int id = neutral ? eActGunStance : eActGunMove;
  if (mode == 1) {
    // The upper body shoots while the current action kind goes on.
    ChangeAction(id);
  } else {
    // These modes take over the handler and restart its step, but leave mAction and the state
    // flags as they are.
    mGunStance = 1;
    SetActionKind(id);
  }
  CalcAimRow();
  mWeaponIdInHand = mWeaponId[mGunSlot];
  SetGunShotMotion(mode, 8, false);
}

void CPlayer::SetActionLand() {
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, Velocity().w};
  mBlendAllowed = 1;
  mGunAttackCount = mMeleeAttackCount = mThirdAttackCount = 0;
  mAirMoveTimer[0] = 0.0f;
  mHoverRequest = 0;
  mAttackId = 0;
  const bool guardLatched = mStyle == 3 && mStyleState != 0;
  if (guardLatched && (mStateFlags & PL_STATE_GUARDING) == 0) {
    // The flags still say airborne at this point, so they are moved to the ground by hand before
    // the guard is tried. If it refuses, the normal landing follows.
    mStateFlags = (mStateFlags & ~PL_STATE_AIR) | PL_STATE_GROUND;
    if (SetActionGuard(0, 0)) return;
  }
  // Has to be read before SetAction, which may replace the state flags. A gun move takes
  // precedence over jump type 4.
  const uint8_t number = (mStateFlags & PL_STATE_GUN_MOVE) ? 34 : mJumpType == 4 ? 31 : 32;
  SetMotion(0, number);
  SetAction(eActLand);
}

// Types 6 and 7 carry half the ground speed on, and the rest start from a standstill. The first
// move is made here, before the airborne action begins. For types 6 and 7 the blend also becomes
// mActionTimer[0], and noMotion matters only for them.
void CPlayer::SetActionJump(int type, uint8_t blend, float vy, float gravity, bool noMotion) {
  mBlendAllowed = 1;
  mAttackId = 0;
  mJumpType = type;
  mHoverRequest = 0;
  Velocity().y = vy;
  Accel().y = gravity;
  Velocity().x = Velocity().z = 0.0f;
  if (type != 6 && type != 7) {
    if (mGunStance == 0) mTargetYaw = mYaw;
    mGroundSpeed = 0.0f;
    SetMotion(0, type == 0 ? 37 : 36, -1.0f, 255, 0, blend);
    // Type 8 keeps the air counters as they are, the others in this branch refill them.
    SetAirActionCount(type == 8 ? 12 : 9);
    MoveWithGravity(mYaw, 1.0f);
  } else {
    // Type 7 turns to the target yaw; type 6 leaves the yaw alone. Both keep half the speed.
    if (type == 7 && mGunStance == 0) mYaw = mTargetYaw;
    mGroundSpeed *= 0.5f;
    mActionTimer[0] = static_cast<float>(blend);
    if (!noMotion) SetMotion(0, 16, -1.0f, 255, 0, blend);
    // Type 6 refills the air moves and type 7 does not, so a dash or vanish that ends in type 7
    // gives nothing back by itself.
    SetAirActionCount(type == 6 ? 9 : 10);
    MoveWithGravity(mTargetYaw, 1.0f);
  }
  SetAction(eActAirborne);
}

// Mode 1 keeps the running handler and its step. Mode 0 skips the combo reset and the signal at
// the end.
void CPlayer::SetActionAttack(int action, int8_t notify, int mode) {
  if (mode != 1) SetActionKind(action);
  ChangeAction(action);
  const bool gun = IsGunId(mWeaponIdInHand);
  if (gun) {
    mGunAttackCount = AddAttackCount(mGunAttackCount);
    const int gunInSlot = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
    // The count is cut back to the air limit right after it was raised, except with gun 5.
    if ((mStateFlags & PL_STATE_AIR) && gunInSlot != 5) ClampAirShotCount(0);
    mLastGunId = mWeaponIdInHand;
  } else {
    mMeleeAttackCount = AddAttackCount(mMeleeAttackCount);
    ClampAirShotCount(0);
    mLastMeleeId = mWeaponIdInHand;
  }
  ++mAttackCount;
  // Comes after ChangeAction, which may have replaced the flags. The chained bit is what the next
  // ChangeAction looks for to activate the style counter.
  mStateFlags = (mStateFlags | PL_STATE_CHAINED) & ~PL_STATE_GUARDING;
  if (mode == 0) return;
  CGameMediator* mediator = GetGameMediator();
  const auto resetCombo = [this] {
    mStyleCombo[0] = mStyleCombo[1] = 0;
    mStyleCombo[2] = mStyleCombo[3] = 99;
  };
  // 0 sends a signal only, 1 resets the combo and sends one, and -1 resets it silently. Other
  // values do neither.
  if (notify == 0) {
    if (mediator != nullptr) mediator->BroadcastSignal(0);
  } else if (notify == 1) {
    resetCombo();
    if (mediator != nullptr) mediator->BroadcastSignal(1);
  } else if (notify == -1) {
    resetCombo();
  }
}

// Either way one use of the third air counter is spent; with refill the counters are topped up
// first, so a full count of 2 becomes 1.
void CPlayer::SetActionWallRun(int kind, int refill) {
  mWallRunKind = kind;
  SetAirActionCount(refill != 0 ? 5 : 6);
  SetAction(eActWallRun);
}

void CPlayer::SetActionWall(int kind) {
  mPrevWallKind = mWallKind;
  mWallKind = kind;
  mMode = 2;
  SetAction(eActWallChange);
}

// The kind decides what happens to the counters; the resets after the switch apply to each kind,
// also to those that leave the counters alone.
void CPlayer::SetAirActionCount(int kind) {
  const auto refill = [this] {
    for (int i = 0; i < 3; ++i) mAirCount[i] = CharParamU8(static_cast<uint32_t>(i));
    mAirCount4 = static_cast<uint8_t>(std::lround(StatusParam(75)));
    // The style moves that may be used once per air time (the air leap, the dash, character
    // type 3's three moves) get their use back.
    for (uint8_t& uses : mStyleMoveUses) uses = 1;
  };
  uint8_t& a = mAirCount[0];
  uint8_t& b = mAirCount[1];
  uint8_t& c = mAirCount[2];
  switch (kind) {
    case 0:
      mGunAttackCount = mMeleeAttackCount = mThirdAttackCount = 0;
      mAirFlag = 1;
      refill();
      break;
    case 1:
    case 4:
    case 9:
    case 11:
      refill();
      break;
    case 2:
      // The first two counters exclude each other: spending one in kind 2 or 3 empties the other.
      b = 0;
      Decrement(&a);
      break;
    case 3:
      a = 0;
      Decrement(&b);
      break;
    case 5:
      mAirFlag = 1;
      refill();
      Decrement(&c);
      break;
    case 6:
      Decrement(&c);
      break;
    case 7:
    case 10:
    case 12:
      break;
    case 8:
      mAirFlag = 1;
      refill();
      break;
    default:
      KernelAssert(false, "false", SOURCE, 534);
      break;
  }
  // The air-guard hold ends with its request: a guard asked for in one air does not replay in
  // the next.
  mAirGuardState = 0;
  mAirGuardRequest = 0;
  mAttackCount = 0;
  mAirFloat = 0.0f;
  // Comes last so that it overrides a refill: character types other than 0 keep only the middle
  // counter.
  if (GetCharType() != 0) a = c = 0;
}

// Mode 1 clears the gun count anywhere. Mode 0 works only in the air and only lowers it: with a
// limit of 3, a count of 7 becomes 3 and a count of 2 stays. A negative limit counts as 0.
void CPlayer::ClampAirShotCount(uint8_t mode) {
  if (mode == 1) {
    mGunAttackCount = 0;
  } else if (mode == 0 && (mStateFlags & PL_STATE_AIR)) {
    const float limit = StatusParam(177);
    if (static_cast<float>(mGunAttackCount) > limit) mGunAttackCount = static_cast<uint8_t>(std::max(limit, 0.0f));
  }
}

// ---- Gauges ----

float CPlayer::AddDreadfireGauge(float amount, bool force) {
  // A held split blocks the gain unless mMode is 3. Force passes all of these blocks, but not the
  // maximum.
  const bool blocked = mHoldFlag != 0 || mTransformedFlag != 0 || mTimeControlHold != 0 ||
                       (mSplitHold != 0 && mMode != 3);
  if (force || !blocked) mDtGauge = std::min(mDtGauge + amount, mDtGaugeMax);
  return mDtGauge;
}

// The reason selects which costumes are exempt: type 3 in costume 2 pays for reason 1 but not for
// 0 or 2. Reasons outside 0 to 2 exempt nobody. The result is the gauge as it stands, paid or not.
float CPlayer::SubDreadfireGauge(float amount, int reason) {
  if (IsEventLocked() || mHoldFlag != 0) return mDtGauge;
  const int type = GetCharType();
  const int costume = mCostume;
  bool exempt = false;
  switch (reason) {
    case 0:
      exempt = (type == 0 && (costume == 6 || costume == 7)) || (type == 3 && (costume == 2 || costume == 4));
      break;
    case 1:
      exempt = (type == 0 && (costume == 6 || costume == 7)) || (type == 3 && costume == 4);
      break;
    case 2:
      exempt = (type == 0 && costume == 7) || (type == 3 && (costume == 2 || costume == 4));
      break;
    default:
      break;
  }
  if (!exempt) mDtGauge = std::max(mDtGauge - amount, 0.0f);
  return mDtGauge;
}

// Health stops at 0, and a held player loses none.
float CPlayer::SubVitality(float amount) {
  if (mHoldFlag == 0) mDamageResult.hp = std::max(mDamageResult.hp - amount, 0.0f);
  return mDamageResult.hp;
}

void CPlayer::RegenVitality() {
  if (IsEventLocked() || mHoldFlag != 0) return;
  const int type = GetCharType();
  if ((type == 0 && mCostume == 6) || (type == 3 && mCostume == 2)) return;
  static constexpr float kByForm[10] = {1.8f, 2.4f, 2.4f, 4.2f, 1.8f, 1.8f, 2.4f, 2.4f, 2.4f, 2.4f};
  static constexpr float kBySet[6] = {2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 1.0f};
  static constexpr float kBySetSpecial[3] = {2.4f, 2.4f, 1.0f};
  float rate = 0.0f;
  // Type 3 is rated by weapon form, the others by transform kind; the clamps keep the index inside
  // each table. Transform kind 3 regains 4.2 per unit of frame time, up to the calculated maximum.
  if (type == 3) {
    rate = mCostumeSpecial != 0 ? kBySetSpecial[std::clamp(mWeaponForm, 0, 2)] : kBySet[std::clamp(mWeaponForm, 0, 5)];
  } else {
    rate = kByForm[std::clamp(mTransformKind, 0, 9)];
  }
  mDamageResult.hp = std::min(mDamageResult.hp + FrameTime() * rate, mStatusBlock.calc.hp);
}

bool CPlayer::RequestLaunch() {
  if (mLaunchRequest != 0) return false;
  // The two ranges depend on the order of the action ids, so an id inserted between their ends
  // would be accepted as well. A request already pending is refused above.
  const bool accepted = (mAction >= eActNeutral && mAction <= eActStop) || (mAction >= eActGunStance && mAction <= eActGunStop);
  if (accepted) mLaunchRequest = 1;
  return accepted;
}

// ---- Seize handshake ----

int16_t CPlayer::IsCatchable() {
  // Needs health left, form kind 0, no transformation under way and no time control; a held split
  // rules it out unless mMode is 3.
  const bool catchable = mDamageResult.hp > 0.0f && mFormKind == 0 && mAction != eActTransform &&
                         (mSplitHold == 0 || mMode == 3);
  return catchable && mTimeControlHold == 0 ? 1 : 0;
}

// Returns the ticket the holder must present to SetCaughtState, or 0 for a refusal, which is why
// the ticket goes from 255 to 1. The holder's motions are copied into their bank, and a null
// pointer leaves that bank empty.
int16_t CPlayer::BeginCaught(int kind, const SMotionBank* catchMotions) {
  if ((IsCatchable() & 0xFF) != 1 || mAction == eActCaught) return 0;
  mCatchKind = kind;
  mHoldState = 99;
  mReleaseKind = 0;
  mCaughtValue = catchMotions;
  mMotionBank[CAUGHT_MOTION_BANK] = catchMotions != nullptr ? *catchMotions : SMotionBank{};
  // The ticket never becomes 0 once a seize has happened.
  mCatchTicket = mCatchTicket == 255 ? 1 : static_cast<uint8_t>(mCatchTicket + 1);
  SetAction(eActCaught);
  mStateFlags &= ~PL_STATE_GUARDING;
  return mCatchTicket;
}

int16_t CPlayer::SetCaughtState(int kind, uint8_t ticket, uint8_t releaseKind, uint8_t holdState) {
  // Kind and ticket must both match, so a holder left over from an earlier seize cannot steer the
  // present one.
  if ((IsCatchable() & 0xFF) != 1 || mAction != eActCaught || kind != mCatchKind || ticket != mCatchTicket) return 0;
  mPrevHoldState = mHoldState;
  mHoldState = holdState;
  mReleaseKind = releaseKind;
  mCatchChanged = 1;
  return 1;
}

// Only takes the attack permit; the seize itself starts with BeginCaught.
int16_t CPlayer::TryCatch(int arg) {
  if (!mPermitAttack.IsFree() || (IsCatchable() & 0xFF) != 1 || mAction == eActCaught) return 0;
  mPermitAttack.Take(static_cast<float>(arg));
  return 1;
}

// Returns 1 when it has only released the motions and the next action is left to the caller, 0
// when it has already chosen neutral or a fall.
uint8_t CPlayer::EndCaught(bool force) {
  mCaughtValue = nullptr;
  mMotionBank[CAUGHT_MOTION_BANK] = SMotionBank{};
  if (mHoldFlag != 0 || force) return 1;
  if (CheckGround(-20.0f)) {
    SetActionNeutral(0);
  } else {
    SetActionJump(4, 0, 0.0f, -1.5f);
  }
  return 0;
}

void CPlayer::UpdateCaught() {
  KernelStep("CPlayer::UpdateCaught");
  // A seize of kind 2 has to be renewed by SetCaughtState between two updates, or the player is
  // let go. Release kind 1 is exempt.
  if (mAction == eActCaught && mCatchKind == 2 && mCatchChanged == 0 && mReleaseKind != 1) EndCaught(false);
  mCatchChanged = 0;
}

// ---- Recovery and appearing ----

void CPlayer::SetActionRecover(int kind) {
  if (kind == 1) {
    ResetDamageState();
    mRecoverTimer = StatusParam(176);
    SetBodyPushWeight(5);
    SetAction(eActRecover);
    // Set after SetAction, which resets the step, so this recovery skips step 0.
    mActStep = 1;
    return;
  }
  if (kind != 0 || mAction == eActDeath) return;
  mHoverRequest = 0;
  mBurstFlag = 1;
  mBurstTimer = 40.0f;
  mRecoverTimer = StatusParam(91);
  // The burst and recovery timers above apply in these states too; only the change of action is
  // withheld.
  if (mAction == eActDown || mAction == eActAppear || mMode == 2) return;
  if (CheckGround(-20.0f)) {
    SetAction(eActRecover);
  } else {
    SetActionJump(4, 0, 0.0f, -1.5f);
  }
}

void CPlayer::SetActionAppear(const FVECTOR* position, int16_t yaw, int16_t kind) {
  mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  mYaw = yaw;
  // Converts the 16-bit angle to radians: 0x4000 becomes about 1.5708, a quarter turn.
  Rotation().y = static_cast<float>(yaw) * 6.2831855f / 65536.0f;
  UpdateAttachments();
  if (kind == 100) {
    mMode = 0;
    mTransformedFlag = 0;
    mTransformCooldown = StatusParam(124);
    SetFormRequest(0);
    TransformEffect(0);
    gEfcPubStop.Raise(59);
    SetAction(eActTransform);
  } else if (kind == 101) {
    SetAction(eActAppear);
    // Written after SetAction, since the change of action may replace the flags and resets the
    // step set below.
    mStateFlags = (mStateFlags | PL_STATE_AIR) & ~PL_STATE_GROUND;
    mActStep = 101;
  } else {
    // Any kind other than 100 and 101 is itself the motion number, taken from bank 33 when there
    // is stage data for the player.
    SetMotion(mpStagePlayerData != nullptr ? 33 : 0, static_cast<uint8_t>(kind));
    SetAction(eActAppear);
    mActStep = 0;
  }
}
