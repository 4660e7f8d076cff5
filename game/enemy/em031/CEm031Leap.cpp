// The light-station boss between its stations: the station leaps, the escapes off a lit station,
// the two light stuns with the leap back to the centre, and the armour that breaks in the light.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"

namespace {

// Leaps share one pattern of crouch, rise, descent and landing, with the step number as the phase
// and mTargetDist and mTargetDir steering the flight. Both stuns run through UpdateStun, which
// breaks the armour and returns true once the way to the centre has been measured; the stun action
// then picks the leap. After the all-lit stun, ActLeapCentre puts out the centre station and
// brings back armour, carried object and aura. The armour has its own state: 0 whole, 1 requested,
// 2 breaking piece by piece, 3 all broken, 4 to be restored.
constexpr uint32_t kRate = 0x10;
constexpr float kRadPerUnit = 0.000095873795f;

// A missing mediator or player counts as not transformed, so ActStunLight then applies the raised
// damage.
bool PlayerTransformed() {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  return player != nullptr && player->GetTransformedFlag() != 0;
}

}  // namespace

// ---- 13, 14: leap to the target station ----

void CEm031::ActLeapStation() {
  mActionFlags |= EM031_FLAG_BUSY;
  mRootMotion = 0;
  const bool back = mAction == 14;
  uint8_t& step = CWork::mStep[2];
  if (step == 2 || step == 3) {
    // The air speed follows the distance to the target: 5 up to 250, 20 at 400, and 30 from 500
    // on.
    const float f = std::clamp((mTargetDist - 250.0f) * 0.1f + 5.0f, 5.0f, 30.0f);
    float v = 0.0f;
    if (back) {
      // The backward leap moves with negative speed because its back is toward the target. If the
      // direction no longer fits the leap, either variant drifts forward at 5.
      v = mTargetDir != 0 ? -f : 5.0f;
    } else {
      v = (mTargetDir & 1) == 0 ? f : 5.0f;
    }
    mSpeedFwd = mAccelFwd = mLimitFwd = v;
    MoveByVelocity();
    MoveVertical();
  }
  switch (step) {
    case 0:
      SetTable(back ? 15 : 11);
      mGroundCheck = 0;
      ZeroMotion();
      TurnToTarget(0xFFFF, true);
      // Half a turn after facing the target, so that the boss leaps with its back to it.
      if (back) Turn(0x8000, true);
      step = 1;
      break;
    case 1:
      if (!TablesEnded()) break;
      SetTable(back ? 16 : 12);
      ZeroMotion();
      // Set after ZeroMotion, which would otherwise clear the rise. At 30 against a gravity of -1
      // the peak comes after about 30 steps, and step 2 waits for it.
      mSpeedY = 30.0f;
      mGravity = -1.0f;
      // No flinch, death or stun may interrupt the flight; the landing in step 3 switches them on
      // again.
      mCanFlinch = mCanDie = mCanStun = mCanStationStun = 0;
      step = 2;
      break;
    case 2:
      if (mSpeedY > 0.0f) break;
      SetTable(back ? 17 : 13);
      mGravity = -1.0f;
      mLimitFall = -20.0f;
      mAccelSide = mAccelFwd = 0.0f;
      mLimitSide = mLimitFwd = 0.0f;
      step = 3;
      break;
    case 3:
      if (!IsOnGround()) break;
      SetTable(back ? 18 : 14);
      ZeroMotion();
      SetSwitches(1);
      step = 4;
      break;
    default:
      if (TablesEnded()) {
        // A leap made for a throw goes directly into it. The flag is cleared first so that the
        // next leap does not throw as well.
        if (mTargetInner != 0) {
          mTargetInner = 0;
          ChangeAction(EM031_ACT_THROW);
        } else {
          ChangeAction(EM031_ACT_IDLE);
        }
        return;
      }
      // Before a throw the boss does not turn to the player, since ActThrow faces it toward its
      // own target.
      if (mTargetInner == 0) TurnToPlayer(0x800);
      break;
  }
}

// ---- 30 to 34: escapes ----

void CEm031::CreateDodgeEffect(int index) {
  CEffectBase* effect = CEffectBase::Create(3, 192, nullptr, kRate);
  if (effect == nullptr) return;
  FMATRIX own;
  Vu0UnitMatrix(&own);
  // Turns the effect to the side of the escape: index 1 is 0x8000, half a turn or about 3.1416
  // radians.
  Vu0RotMatrixY(&own, &own, static_cast<float>(kEm031DodgeAngle[index & 3]) * kRadPerUnit);
  effect->SetParent(&own, JointMatrix(1), 0);
  effect->mOverrideMode = 2;
}

bool CEm031::DodgeThink() {
  // An escape can be broken off from frame 25 on. After true the caller must return at once,
  // because the action may already have changed.
  if (Frame() < 25.0f || !ThinkRules()) return false;
  ApplyNextAction();
  return true;
}

void CEm031::ActDodgeFront() {
  const bool facing = mAction == 31;
  if (Step() == 0) {
    SetTable(37);
    // The instant turn is left out when 31 follows itself; a repeated escape then only turns by
    // the smaller steps below.
    if (facing && mActionPrev != 31) TurnToPlayer(0xFFFF, true);
    CreateDodgeEffect(0);
    Step() = 1;
  } else {
    if (facing) TurnToPlayer(0x400);
    if (DodgeThink()) return;
    if (TablesEnded()) {
      ChangeAction(EM031_ACT_IDLE);
      return;
    }
  }
  MoveByVelocity();
  // Glows only in action 31, while the player shares the boss's station and that station is dark.
  // The test runs on each call that gets this far, so the glow can change during the escape.
  ShowGlow(facing && mPlayerStation == mOwnStation && !IsStationLit(mOwnStation));
}

void CEm031::ActDodge() {
  const int index = mAction - EM031_ACT_DODGE + 1;  // 1 back, 2 and 3 the sides
  if (Step() == 0) {
    // Table 37 belongs to ActDodgeFront, so these three escapes use 38, 39 and 40.
    SetTable(37 + index);
    CreateDodgeEffect(index);
    Step() = 1;
    return;
  }
  if (DodgeThink()) return;
  if (TablesEnded()) ChangeAction(EM031_ACT_IDLE);
}

// ---- 35, 36: the light stuns ----

void CEm031::SetStunDamage(bool raised) {
  mParam = kEm031Damage;
  if (raised) {
    // With both base rates at 100 the stun takes 200 for type 0 and 150 for type 1.
    mParam.rates.typeRate[0] = 2.0f * kEm031Damage.rates.typeRate[0];
    mParam.rates.typeRate[1] = 1.5f * kEm031Damage.rates.typeRate[1];
    mParam.rates.classRate[4] = 100.0f;
  }
  // The assignment below replaces the whole of mDamageParam, so its calc values are saved and put
  // back.
  const SDamageCalcParam calc = mDamageParam.calc;
  mDamageParam = EmDamageParam(mParam);
  mDamageParam.calc = calc;
}

bool CEm031::UpdateStun(int kind) {
  switch (Step()) {
    case 0:
      SetTable(48);
      // Counts passes of table 49, not frames: four or three by tier for the all-lit stun, one for
      // the station stun.
      mTimer = kind == 0 ? kEm031StunLoops[mLevelTier] : 1.0f;
      RemoveHandEffect();
      mChargeTrail.Kill();
      ShowAura(false);
      ShowGlow(false);
      HideCarryModel();
      ShowInnerBody();
      StartCrush();
      EmPlayOwnSe(this, 32);
      Step() = 1;
      break;
    case 1:
      if (TablesEnded()) {
        SetTable(49);
        Step() = 2;
      }
      break;
    case 2:
      // A pass is counted once at frame 119. Step 3 then waits until the motion has wrapped to
      // frame 32 or less; otherwise the following frames would count the same pass again.
      if (Frame() >= 119.0f) {
        mTimer -= 1.0f;
        if (mTimer <= 0.0f) {
          SetTable(50);
          Step() = 10;
        } else {
          Step() = 3;
        }
      }
      break;
    case 3:
      if (Frame() <= 32.0f) Step() = 2;
      break;
    case 10:
      if (!TablesEnded()) break;
      // ActStunLight sets the rates before each call, so this reset lasts only because the action
      // changes within the same call.
      if (kind == 0) SetStunDamage(false);
      mTargetStation = EM031_CENTRE;
      MeasureTarget(false);
      return true;
    default:
      break;
  }
  return false;
}

void CEm031::ActStunLight() {
  mRootMotion = 0;
  // Checked again on each call, so a player who transforms during the stun loses the raised damage
  // from then on.
  SetStunDamage(!PlayerTransformed());
  if (!UpdateStun(0)) return;
  // Beyond 150 the boss leaps to the centre, forward with 16 or backward with 17; closer in, 18
  // jumps on the spot.
  if (mTargetDist > 150.0f) {
    ChangeAction((mTargetDir & 1) != 0 ? 17 : 16);
  } else {
    ChangeAction(18);
  }
}

void CEm031::ActStunStation() {
  mRootMotion = 0;
  if (!UpdateStun(1)) return;
  mTargetInner = 0;
  ChangeAction((mTargetDir & 1) != 0 ? 14 : 13);
}

// ---- 16, 17, 18: the leap back to the centre ----

void CEm031::ActLeapCentre() {
  // Variants 0 and 1 travel forward and backward, and 2 rises in place, so the steering, the turns
  // and the wait for the peak are limited to the first two.
  mActionFlags |= EM031_FLAG_BUSY;
  mRootMotion = 0;
  const int variant = mAction - EM031_ACT_LEAP_CENTRE;
  uint8_t& step = Step();
  if (variant < 2 && (step == 2 || step == 3)) {
    // The speed is 10 up to a distance of 250, 15 at 300, and 20 from 350 on.
    const float f = std::clamp((mTargetDist - 250.0f) * 0.1f + 10.0f, 10.0f, 20.0f);
    float v = 0.0f;
    if (variant == 0) {
      v = (mTargetDir & 1) != 0 ? 10.0f : f;
    } else {
      v = mTargetDir != 0 ? -f : 10.0f;
    }
    mSpeedFwd = mAccelFwd = mLimitFwd = v;
    MoveByVelocity();
  }
  if (step >= 2 && step <= 5) MoveVertical();
  static constexpr int kStart[3] = {11, 15, 7};
  static constexpr int kRise[3] = {12, 16, 8};
  switch (step) {
    case 0:
      mTargetStation = EM031_CENTRE;
      SetTable(kStart[variant]);
      mGroundCheck = 0;
      ZeroMotion();
      if (variant < 2) TurnToTarget(0xFFFF, true);
      if (variant == 1) Turn(0x8000, true);
      step = 1;
      break;
    case 1:
      if (!TablesEnded()) break;
      SetTable(kRise[variant]);
      ZeroMotion();
      mSpeedY = 30.0f;
      mGravity = -1.0f;
      mTimer = variant < 2 ? 300.0f : 20.0f;
      mCanFlinch = mCanDie = mCanStun = mCanStationStun = 0;
      step = 2;
      break;
    case 2:
      if (variant < 2) {
        if (mSpeedY > 0.0f) break;
        mGravity = -1.0f;
        mLimitFall = -8.0f;
        mAccelSide = mAccelFwd = 0.0f;
        mLimitSide = mLimitFwd = 0.0f;
      }
      step = 3;
      [[fallthrough]];
    case 3: {
      const bool near = variant < 2 && mTargetDist <= 50.0f;
      // The clock runs only while the boss is more than 50 away, or on the spot. It has 300 units
      // for a travelling leap and 20 for variant 2, and then forces the slam wherever the boss is.
      const bool timeUp = (variant == 2 || mTargetDist > 50.0f) && CountDownByRate(&mTimer, 1.0f, 0.0f);
      if (near || timeUp) {
        SetTable(20);
        mSpeedY = -0.5f;
        // Touching the ground before either condition skips the slam and goes straight to step 6.
        step = 4;
      } else if (IsOnGround()) {
        SetTable(19);
        step = 6;
        PutOutStation(EM031_CENTRE);
      }
      break;
    }
    case 4:
      if (!TablesEnded()) break;
      SetTable(21);
      // The slam starts at -10 and gains -8 a step until the limit of -30: -18, -26, -30.
      mSpeedY = -10.0f;
      mGravity = -8.0f;
      mLimitFall = -30.0f;
      step = 5;
      break;
    case 5:
      if (!IsOnGround()) break;
      SetTable(22);
      ZeroMotion();
      step = 6;
      break;
    case 6:
      if (Frame() >= 35.0f) {
        CEm031Shl00::Create(this, 3, Yaw16(), JointPosition(13));
        step = 7;
      }
      break;
    case 7:
      if (Frame() >= 40.0f) {
        step = 8;
        PutOutStation(EM031_CENTRE);
        // UpdateCrush does not restore the armour by itself during actions 16 to 18, so the leap
        // has to ask for it here.
        ResetCrush();
        ShowCarryModel();
        HideInnerBody();
      }
      break;
    case 8:
      if (TablesEnded()) {
        SetTable(6);
        step = 9;
      }
      break;
    case 9:
      if (Frame() >= 10.0f) {
        ShowAura(true);
        ShowGlow(true);
        step = 10;
      }
      break;
    default:
      if (TablesEnded()) {
        ChangeAction(EM031_ACT_IDLE);
        ShowGlow(false);
        // Set after the change to idle, so the boss begins its rest with a fresh think timer.
        mThinkReady = 0;
        ResetThinkTimer();
      }
      break;
  }
}

// ---- The armour crush ----

void CEm031::StartCrush() {
  // Only whole armour can start to break; a death during a stun therefore does not run the
  // sequence again.
  if (mCrushState == 0) mCrushState = 1;
}

// Only a request: the pieces are put back when UpdateCrush reaches state 4.
void CEm031::ResetCrush() { mCrushState = 4; }

void CEm031::UpdateCrush() {
  // The dying boss keeps its armour broken and its carried object hidden, whatever its station.
  const bool exposed = mAction == 16 || mAction == 17 || mAction == 18 || mAction == EM031_ACT_STUN_LIGHT ||
                       mAction == EM031_ACT_STUN_STATION || mAction == EM031_ACT_DEATH;
  // Restores the armour when the boss left a stun by another way than the leap's end, once its
  // station is dark.
  if ((mCrushState == 2 || mCrushState == 3) && !exposed && !IsStationLit(mOwnStation)) {
    ResetCrush();
    ShowCarryModel();
    HideInnerBody();
    ShowAura(true);
  }
  switch (mCrushState) {
    case 1:
      mCrushIndex = 0;
      mCrushTimer = kEm031Armour[0].wait;
      mCrushState = 2;
      [[fallthrough]];
    case 2:
      // At most one piece breaks per call, and the next wait is loaded only afterwards, so the
      // waits run one after another.
      if (CountDownByRate(&mCrushTimer, 1.0f, 0.0f)) {
        const SEm031Armour& piece = kEm031Armour[mCrushIndex];
        // A copy, because the joint differs for each piece while the shared parameters stay
        // constant.
        SMdlCrushParam param = kEm031CrushParam;
        param.joint = piece.joint;
        if (CModel* model = (piece.model == 0 ? mBodyDraw : mSecondDraw).GetModel()) {
          model->StartCrushParam(piece.part, &param);
        }
        ++mCrushIndex;
        if (mCrushIndex < EM031_ARMOUR) {
          mCrushTimer = kEm031Armour[mCrushIndex].wait;
        } else {
          mCrushState = 3;
        }
      }
      // Only pieces that have already been started are advanced; state 3 takes over with the full
      // count.
      for (int i = 0; i < mCrushIndex; ++i) {
        if (mCrushReady[i] != 0) mCrush[i].Update();
      }
      break;
    case 3:
      for (int i = 0; i < EM031_ARMOUR; ++i) {
        if (mCrushReady[i] != 0) mCrush[i].Update();
      }
      break;
    case 4:
      // Resets the pieces whether or not they had broken yet, so a sequence cut short is covered
      // too.
      for (const SEm031Armour& piece : kEm031Armour) {
        if (CModel* model = (piece.model == 0 ? mBodyDraw : mSecondDraw).GetModel()) model->ResetCrush(piece.part);
      }
      mCrushIndex = 0;
      mCrushState = 0;
      break;
    default:
      break;
  }
}

void CEm031::ShowCarryModel() {
  if (CModel* model = mCarriedDraw.GetModel()) model->ShowAllParts();
}

void CEm031::HideCarryModel() {
  if (CModel* model = mCarriedDraw.GetModel()) model->HideAllParts();
}

void CEm031::ShowInnerBody() {
  if (CModel* model = mBodyDraw.GetModel()) {
    // HideInnerBody must cover the same range, or a part shown here would stay visible after the
    // armour is back.
    for (int part = 8; part <= 16; ++part) model->ShowPart(part);
  }
}

void CEm031::HideInnerBody() {
  if (CModel* model = mBodyDraw.GetModel()) {
    for (int part = 8; part <= 16; ++part) model->HidePart(part);
  }
}
