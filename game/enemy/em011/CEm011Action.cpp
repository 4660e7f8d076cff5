// The shielded flyer's actions: movement, attacks, reactions, appearance and death.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/effect/CAfterImage.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em011/CEm011.h"
#include "game/enemy/em011/CEm011Shl00.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Circling speeds by mCircleSpeed, 16-bit angle units per frame.
constexpr int32_t kCircleSpeed[3] = {224, 344, 448};
// Frames the open enemy stays open, by level band.
constexpr float kCloseTime[EM011_LEVELS] = {1200.0f, 1200.0f, 1200.0f, 1200.0f, 1200.0f, 1200.0f};

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// An angle made from a float: through 32 bits, wrapped to 16.
uint16_t Wrap16(float angle) { return static_cast<uint16_t>(static_cast<int32_t>(angle)); }

}  // namespace

// ---- Shared pieces ----

void CEm011::Bob() {
  // The sine is added to the height each frame, so it acts as a speed, not an offset. At work
  // speed 1 the 16-bit phase gains 256 and wraps after 256 frames; the first half lifts the body
  // about 163 units and the second half takes them back.
  mBobPhase = static_cast<uint16_t>(mBobPhase + static_cast<int32_t>(Spd() * 256.0f));
  mPos.y += Vu0SinAngle16(mBobPhase) * 2.0f * Spd();
}

void CEm011::DesireAndRequest(float rate) {
  mAttackDesire += Spd() * rate;
  if (IsAttackReady()) RequestAttack(3.0f);
}

// Covers 1/divisor of the remaining distance per frame at work speed 1, so the step shrinks and
// the goal is approached but not hit exactly. Callers that must end therefore test for a distance,
// not for equality.
void CEm011::EaseTo(float divisor) {
  mPos.x += (mTargetPos.x - mPos.x) / divisor * Spd();
  mPos.y += (mTargetPos.y - mPos.y) / divisor * Spd();
  mPos.z += (mTargetPos.z - mPos.z) / divisor * Spd();
}

// The speed drops before the move, so a dash started at 50 with a deceleration of 2 first moves
// 48. EnemyMove must already hold the direction; the clamp at 0 stops the dash from turning into a
// backward one.
void CEm011::DashStep() {
  if (!(mDashSpeed > 0.0f)) return;
  mDashSpeed = std::max(mDashSpeed - mDashDecel * Spd(), 0.0f);
  const FVECTOR& dir = EnemyMove(this);
  mPos.x += dir.x * mDashSpeed * Spd();
  mPos.y += dir.y * mDashSpeed * Spd();
  mPos.z += dir.z * mDashSpeed * Spd();
}

void CEm011::AfterImageTrigger() {
  if (mCharTbl.GetTrigger(1, 0) == 1) {
    // The trail can end by itself, so the link is checked on every trigger.
    if (CAfterImage* trail = mAfterImage.GetLinked()) trail->Restart();
  }
}

// A flat direction: y stays 0, so dashes aimed here keep their height.
void CEm011::AimMove(int yaw) { EnemyMove(this) = FVECTOR{Vu0SinAngle16(yaw), 0.0f, Vu0CosAngle16(yaw), 0.0f}; }

void CEm011::ForwardDash(float speed, float decel) {
  AimMove(static_cast<uint16_t>(Yaw16()));
  mDashSpeed = speed;
  mDashDecel = decel;
}

void CEm011::BackwardDash(float speed, float decel) {
  // 0x8000 is half of the 16-bit turn, which gives the direction straight behind the body without
  // turning the body itself.
  AimMove(static_cast<uint16_t>(Yaw16()) - 0x8000);
  mDashSpeed = speed;
  mDashDecel = decel;
}

void CEm011::IdleAtMotionEnd() {
  if (mCharTbl.IsEnd()) ChangeAction(EM011_ACT_IDLE);
}

void CEm011::AttackTail() {
  AfterImageTrigger();
  CheckGuardTrigger();
}

template <class Start>
void CEm011::StartThenPlay(Start start, bool dash, int line) {
  // Relies on Rno(1) being 0 when the action begins. The start has a frame to itself, so the dash
  // and the test for the motion's end begin one frame later.
  switch (Rno(1)) {
    case 0:
      start();
      Rno(1) = 1;
      break;
    case 1:
      if (dash) DashStep();
      IdleAtMotionEnd();
      break;
    default:
      Report(line);
      break;
  }
}

void CEm011::RiseAbove(const FVECTOR& from) {
  SetGuard(1);
  if (Rno(1) == 0) {
    Rno(1) = 1;
    // `from` is copied once. ComActionRise passes mPos itself, and reading it again each frame
    // would move the goal up along with the body.
    mTargetPos = from;
    mTargetPos.y += 200.0f;
  }
  TurnToTarget(1024);
  EaseTo(30.0f);
  // Starting 200 below the goal with a divisor of 30, the gap falls under 100 on the 21st frame at
  // work speed 1.
  if (Distance(mPos, mTargetPos) < 100.0f) ChangeAction(EM011_ACT_IDLE);
}

void CEm011::FlinchBack(float speed, float decel) {
  SetGuard(1);
  if (Rno(1) == 0) {
    BackwardDash(speed, decel);
    Rno(1) = 1;
  }
  // Tested before the step, so the frame after the last step goes idle. With speed 50 and
  // deceleration 10 the steps are 40, 30, 20, 10 and 0, 100 units in all, and the sixth frame ends
  // the action.
  if (!(mDashSpeed > 0.0f)) {
    ChangeAction(EM011_ACT_IDLE);
    return;
  }
  DashStep();
}

// ---- Movement ----

void CEm011::ComActionHover() {
  SetGuard(1);
  // Rno(2) runs the loop: 0 or 1 picks a point beside the player, 2 flies to it, 3 waits. Rno(3)
  // holds the side. The action has no end of its own; it leaves through an attack request or a
  // change from outside.
  if (Rno(1) == 0) {
    Rno(1) = 1;
    Rno(2) = 0;
    Rno(3) = 0;
  }
  switch (Rno(2)) {
    case 0:
      Rno(3) = 0;
      [[fallthrough]];
    case 1: {
      Rno(2) = 2;
      SetTargetPlayer();
      CalcTargetAngle();
      const int32_t r = static_cast<int32_t>(gMtRandom.GetU32() & 0xFFF);
      // The random part is 0 to 0xFFF, so the point lies 67.5 to just under 90 degrees off the
      // player's yaw, on the side Rno(3) selects, 320 units from the target. Without a player the
      // yaw counts as 0.
      const int32_t offset = Rno(3) == 1 ? 0x3000 + r : -0x3000 - r;
      CPlayer* player = EmMainPlayer();
      const int32_t base = player != nullptr ? GetEnemyYaw(player) : 0;
      const FVECTOR& target = CCom::mTargetPos;
      mTargetPos = FVECTOR{target.x + Vu0SinAngle16(base + offset) * 320.0f, target.y,
                           target.z + Vu0CosAngle16(base + offset) * 320.0f, 1.0f};
      break;
    }
    case 2: {
      FVECTOR v{(mTargetPos.x - mPos.x) / 30.0f * Spd(), 0.0f, (mTargetPos.z - mPos.z) / 30.0f * Spd(), 0.0f};
      const float dy = mTargetPos.y - mPos.y;
      // Climbing is far slower than sinking: a point 300 above gives 0.3 a frame at work speed 1,
      // a point 300 below gives 10.
      v.y = dy > 0.0f ? dy * 0.001f * Spd() : dy / 30.0f * Spd();
      const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      // Limits the whole step to 10 units a frame while keeping its direction, so a distant point
      // is not reached in a leap.
      if (length > 10.0f) {
        const float k = 10.0f / length;
        v.x *= k;
        v.y *= k;
        v.z *= k;
      }
      mPos.x += v.x;
      mPos.y += v.y;
      mPos.z += v.z;
      if (Distance(mPos, mTargetPos) < 40.0f) {
        mTimer = 5.0f;
        Rno(2) = 3;
      }
      break;
    }
    case 3:
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        // Back to step 1, not 0: step 0 would clear Rno(3) and the enemy would pick the same side
        // every time.
        Rno(2) = 1;
        Rno(3) ^= 1;
      }
      break;
    default:
      break;
  }
  DesireAndRequest(0.75f);
  TurnToTarget(1024);
  Bob();
}

void CEm011::ComActionCircleWide() {
  SetGuard(1);
  if (Rno(1) == 0) {
    Rno(1) = 1;
    // The angle toward the target turned by half a circle, so the path starts on the side where
    // the enemy already is.
    mCircleAngle = static_cast<uint16_t>(mTargetAngle + 0x8000);
    mCircleDir = mEnemyCreateData.Param[0] != 0 ? 1 : 0;
    SetMotionTable(0, mCircleDir == 1 ? 4 : 3);
    // The speed byte read unsigned: a byte of 128 or more is no index below the table.
    const uint8_t speed = static_cast<uint8_t>(mEnemyCreateData.Param[1] & 0xFF);
    // Clamped to the last entry of the three-speed table; a parameter of 7 circles at speed 2.
    mCircleSpeed = std::min<uint8_t>(speed, 2);
  }
  SetTargetPlayer();
  CalcTargetAngle();
  const float step = static_cast<float>(kCircleSpeed[std::min<int>(mCircleSpeed, 2)]) * Spd();
  // Passing through a signed 32-bit value lets the angle go below 0 and wrap: 0 - 224 becomes
  // 65312. At work speed 1 a full circle takes about 293 frames at the slowest speed and 146 at
  // the fastest.
  mCircleAngle = Wrap16(static_cast<float>(mCircleAngle) + (mCircleDir == 1 ? step : -step));
  const FVECTOR& target = CCom::mTargetPos;
  mTargetPos = FVECTOR{target.x + Vu0SinAngle16(mCircleAngle) * 580.0f, target.y,
                       target.z + Vu0CosAngle16(mCircleAngle) * 580.0f, 1.0f};
  // The goal moves on along the circle each frame, and the body trails it by easing rather than
  // sitting on it.
  EaseTo(60.0f);
  TurnToTarget(1024);
  // ComActionGuardBreak loads this timer and in these actions only circling runs it down, so
  // frames spent attacking or reacting do not count toward closing.
  mCloseTimer -= Spd();
  if (mCloseTimer < 0.0f) {
    mCloseTimer = 0.0f;
    // The timer is held at 0 and runs out again on the next frame, so without this test think
    // state 31 would be restarted every frame.
    if (mThink != 31) {
      SetAction(31);
      return;
    }
  }
  DesireAndRequest(0.5f);
}

void CEm011::ComActionMatchHeight() {
  SetGuard(1);
  if (Rno(1) == 0) {
    Rno(1) = 1;
    // The height is taken once; a target that climbs or falls afterwards is not followed.
    mTargetPos = CCom::mTargetPos;
  }
  TurnToTarget(1024);
  mPos.y += (mTargetPos.y - mPos.y) / 30.0f * Spd();
  // The cast drops the fraction, so a gap of 29.9 counts as 29 and ends the action.
  if (std::abs(static_cast<int32_t>(mTargetPos.y - mPos.y)) < 30) ChangeAction(EM011_ACT_IDLE);
}

// Above the target.
void CEm011::ComActionRiseOver() { RiseAbove(CCom::mTargetPos); }

// Above where it floats.
void CEm011::ComActionRise() { RiseAbove(mPos); }

// Rises unguarded for two spans of 121 frames each at work speed 1 (the timer must go below 0, not
// just reach it), about 91 and then 121 units. The form and the guard change together only after
// the second span, then the closing motion plays out.
void CEm011::ComActionClose() {
  switch (Rno(1)) {
    case 0:
      mTimer = 120.0f;
      SetGuard(0);
      Rno(1) = 1;
      [[fallthrough]];
    case 1:
      mTimer -= Spd();
      mPos.y += 0.75f * Spd();
      if (mTimer < 0.0f) {
        mTimer = 120.0f;
        EffectOnBone(8, 832, 11, 3, 0);
        Rno(1) = 2;
      }
      break;
    case 2:
      mTimer -= Spd();
      mPos.y += 1.0f * Spd();
      if (mTimer < 0.0f) {
        mForm = EM011_FORM_CLOSED;
        SetGuard(1);
        Rno(1) = 3;
        SetMotionTable(0, 6);
      }
      break;
    case 3:
      IdleAtMotionEnd();
      break;
    default:
      break;
  }
}

// ---- Attacks ----

void CEm011::ComActionSpin() {
  // 1820 units are about 10 degrees, added once at the start and not scaled by the work speed.
  StartThenPlay([this] { SetYaw16(static_cast<uint16_t>(Yaw16()) + 1820); }, false, 2996);
  AttackTail();
}

void CEm011::ComActionDive() {
  switch (Rno(1)) {
    case 0:
      Rno(1) = 1;
      [[fallthrough]];
    case 1:
      TurnToTarget(256);
      if (mCharTbl.IsEnd()) {
        // A zero timer runs out on the first frame of step 2, so the dive starts one frame after
        // the opening motion ends.
        mTimer = 0.0f;
        Rno(1) = 2;
      }
      break;
    case 2:
      TurnToTarget(256);
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        Rno(1) = 3;
        SetMotionTable(3, 3);
        SetTargetPlayer();
        CalcTargetAngle();
        FVECTOR target = CCom::mTargetPos;
        target.y += 100.0f;
        const FMATRIX* bone9 = BoneMatrix(9);
        // The translation row of bone 9 is the point the dive is aimed from; the body position
        // stands in when that bone has no matrix.
        const FVECTOR from = bone9 != nullptr ? FVECTOR{bone9->m[3][0], bone9->m[3][1], bone9->m[3][2], 1.0f} : mPos;
        FVECTOR dir{target.x - from.x, target.y - from.y, target.z - from.z, 0.0f};
        const int yaw = static_cast<uint16_t>(Yaw16());
        // A forward dive that drops 1 for every 2 units ahead, about 27 degrees down.
        FVECTOR fallback{2.0f * Vu0SinAngle16(yaw), -1.0f, 2.0f * Vu0CosAngle16(yaw), 0.0f};
        Vu0NormalizeSelf(&dir);
        Vu0NormalizeSelf(&fallback);
        // w is cleared so that it cannot enter the inner product or the move direction.
        dir.w = fallback.w = 0.0f;
        // Below 0.5 the aim is more than 60 degrees off the forward dive, and the forward dive is
        // used. A target straight below gives 0.447, so the enemy still swoops ahead instead of
        // dropping vertically.
        EnemyMove(this) = Vu0InnerProduct(&dir, &fallback) < 0.5f ? fallback : dir;
        mDashSpeed = 50.0f;
        mDashDecel = 2.0f;
      }
      break;
    case 3:
      DashStep();
      IdleAtMotionEnd();
      break;
    default:
      Report(3050);
      break;
  }
  AttackTail();
}

void CEm011::ComActionStrike() {
  StartThenPlay([this] { TurnToTarget(64); }, false, 3116);
  AttackTail();
}

void CEm011::ComActionDash() {
  // At work speed 1 this covers about 273 units in 55 frames, unless the motion ends first and
  // cuts it short.
  StartThenPlay([this] { ForwardDash(10.0f, 0.18f); }, true, 3171);
  AttackTail();
}

void CEm011::ComActionChargeDash() {
  switch (Rno(1)) {
    case 0:
      mTimer = 60.0f;
      Rno(1) = 1;
      [[fallthrough]];
    case 1:
      TurnToTarget(1024);
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        // The yaw is followed until this frame; from here the direction is fixed and the player
        // can step out of the line.
        ForwardDash(10.0f, 0.125f);
        Rno(1) = 2;
      }
      break;
    case 2:
      DashStep();
      IdleAtMotionEnd();
      break;
    default:
      Report(3234);
      break;
  }
  AttackTail();
}

void CEm011::ComActionAttackSita() {
  switch (Rno(1)) {
    case 0:
      mTimer = 13.0f;
      mDashSpeed = 20.0f;
      mDashDecel = 1.0f;
      Rno(1) = 1;
      [[fallthrough]];
    case 1: {
      TurnToTarget(256);
      // Aimed anew each frame, so this dash curves after the player, unlike the others. At work
      // speed 1 it runs 14 frames from 19 down to 6, 175 units; the speed left over is dropped
      // because step 2 makes no dash step.
      AimMove(static_cast<uint16_t>(Yaw16()));
      DashStep();
      mTimer -= Spd();
      if (mTimer < 0.0f) Rno(1) = 2;
      break;
    }
    case 2:
      IdleAtMotionEnd();
      break;
    default:
      Report(3357, "CEm011 ComActionAttackSita Err");
      break;
  }
  AttackTail();
}

void CEm011::ComActionShot() {
  switch (Rno(1)) {
    case 0:
      mTimer = 112.0f;
      Rno(1) = 1;
      [[fallthrough]];
    case 1:
      TurnToTarget(1024);
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        Rno(1) = 2;
        SetMotionTable(3, 6);
      }
      break;
    case 2: {
      mTimer = 1.0f;
      Rno(1) = 3;
      const int yaw = static_cast<uint16_t>(Yaw16());
      const float s = Vu0SinAngle16(yaw);
      const float c = Vu0CosAngle16(yaw);
      FVECTOR start{mPos.x + 100.0f * s, mPos.y + 250.0f, mPos.z + 100.0f * c, 1.0f};
      SetTargetPlayer();
      const FVECTOR& target = CCom::mTargetPos;
      const float dx = target.x - mPos.x;
      const float dz = target.z - mPos.z;
      const float drop = Em011ShotDrop(std::sqrt(dx * dx + dz * dz));
      // Only the height step depends on the distance to the target. Sideways the shot follows the
      // body's yaw, which is why step 1 keeps turning toward the player until the release motion
      // starts.
      FVECTOR aim{start.x + 10.0f * s, start.y + drop, start.z + 10.0f * c, 1.0f};
      CEm011Shl00::Create(&start, &aim);
      break;
    }
    case 3:
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        mTimer = 54.0f;
        Rno(1) = 4;
        mShowCore = 0;
      }
      break;
    case 4:
      // Cleared again on each frame up to the end of mTimer2 in step 5; after that this action no
      // longer touches it.
      mShowCore = 0;
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        Rno(1) = 5;
        Rno(2) = 0;
        SetMotionTable(3, 7);
        EffectOnBone(10, 959, 9, 3, 0);
        mTimer2 = 8.0f;
      }
      break;
    case 5:
      if (Rno(2) == 0) {
        mShowCore = 0;
        mTimer2 -= Spd();
        if (mTimer2 < 0.0f) Rno(2) = 1;
      }
      IdleAtMotionEnd();
      break;
    default:
      Report(3450);
      break;
  }
  // Only the guard trigger: the shot does not restart the after-image as the other attacks do.
  CheckGuardTrigger();
}

// ---- Reactions ----

void CEm011::ComActionRecoil() {
  SetGuard(0);
  StartThenPlay([this] { BackwardDash(sRecoilSpeed, sRecoilDecel); }, true, 3592);
}

void CEm011::ComActionGuardRecoil() {
  SetGuard(0);
  StartThenPlay([this] { BackwardDash(20.0f, 1.5f); }, true, 3685);
}

void CEm011::ComActionGuardBreak() {
  SetGuard(0);
  StartThenPlay(
      [this] {
        mForm = EM011_FORM_OPEN;
        SetGuard(0);
        // The old effect is ended before its slot is reused. If bone 11 has no matrix, no new
        // effect is created.
        KillEffect(7);
        if (const FMATRIX* bone11 = BoneMatrix(11)) {
          mEffect[7] = CEffectBase::Create(3, 831, bone11, 0x10);
        }
        // mLevel indexes the table directly and must stay within 0 to 5.
        mCloseTimer = kCloseTime[mLevel];
      },
      false, 3723);
}

void CEm011::ComActionBlown() {
  SetGuard(0);
  StartThenPlay([] {}, false, 3754);
}

void CEm011::ComActionFlinch() { FlinchBack(14.0f, 0.3f); }

void CEm011::ComActionGuardFlinch() { FlinchBack(50.0f, 10.0f); }

// ---- Appearance and death ----

void CEm011::ComActionAppearance() {
  SetGuard(1);
  const uint16_t type = mEnemyCreateData.AppearType;
  auto startFade = [this](float* timer) {
    KillEffect(9);
    CEffectBase* effect = CEffectBase::Create(3, 386, nullptr, 0x10);
    if (effect != nullptr) effect->mpStartParentMatrix = BoneMatrix(2);
    mEffect[9] = effect;
    *timer = 60.0f;
    SetYaw16(mEnemyCreateData.RotY);
  };
  // The fade-in: 60 frames of wait, then 120 frames of fading; `step` is its sub-step.
  auto fade = [this](uint8_t* step, float* timer) {
    // Works on the step and timer it is given, so type 0 can drive it with Rno(1) and mTimer while
    // type 1 runs it on Rno(2) and mTimer2 beside its own motion sequence. Step 3 means finished
    // and does nothing here.
    if (*step == 1) {
      *timer -= Spd();
      if (*timer < 0.0f) {
        *timer = 120.0f;
        *step = 2;
      }
    } else if (*step == 2) {
      mFade = std::min(mFade + Spd() / 120.0f, 1.0f);
      *timer -= Spd();
      if (*timer < 0.0f) {
        mFade = 1.0f;
        *step = 3;
      }
    }
  };
  if (type == 0) {
    switch (Rno(1)) {
      case 0:
        startFade(&mTimer);
        Rno(1) = 1;
        break;
      case 1:
      case 2:
        fade(&Rno(1), &mTimer);
        break;
      case 3:
        IdleAtMotionEnd();
        break;
      default:
        Report(4013);
        break;
    }
    return;
  }
  if (type == 1) {
    switch (Rno(1)) {
      case 0:
        // Longer than the whole fade-in, which takes 183 frames at work speed 1, so the enemy is
        // fully visible before the next motion starts.
        mTimer = 252.0f;
        Rno(2) = 0;
        Rno(3) = 0;
        Rno(1) = 1;
        [[fallthrough]];
      case 1:
        if (Rno(2) == 0) {
          startFade(&mTimer2);
          Rno(2) = 1;
        } else {
          fade(&Rno(2), &mTimer2);
        }
        mTimer -= Spd();
        if (mTimer < 0.0f) {
          SetMotionTable(2, 2);
          mTimer = 27.0f;
          Rno(1) = 2;
        }
        break;
      case 2:
        mTimer -= Spd();
        if (mTimer < 0.0f) {
          SetMotionTable(2, 3);
          mTimer = 220.0f;
          Rno(1) = 3;
        }
        break;
      case 3:
        // The drift is along the world's x axis whatever the yaw, about 106 units over this step.
        mPos.x += 0.4801f * Spd();
        mTimer -= Spd();
        if (mTimer < 0.0f) ChangeAction(EM011_ACT_IDLE);
        break;
      default:
        Report(3941);
        break;
    }
    return;
  }
  if (type == 2) {
    // No fade and no wait: the enemy takes its yaw from the record and is idle at once.
    SetYaw16(mEnemyCreateData.RotY);
    ChangeAction(EM011_ACT_IDLE);
  }
}

void CEm011::ComActionDeath() {
  SetGuard(0);
  switch (Rno(1)) {
    case 0:
      EffectOnBone(11, 267, 20, 3, 1);
      KillEffect(1);
      mTimer = 30.0f;
      Rno(1) = 1;
      break;
    case 1:
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        mTimer = 30.0f;
        Rno(1) = 2;
        // Given on the change of step, so it is paid once, about 30 frames into the death.
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      }
      break;
    case 2:
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        mTimer = 120.0f;
        Rno(1) = 3;
      }
      break;
    case 3:
      mFade = std::max(mFade - Spd() / 120.0f, 0.0f);
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        mFade = 0.0f;
        Rno(1) = 4;
        mShadow.Kill();
      }
      break;
    case 4:
      // The fade may finish before the death motion does; the last wait starts only when the
      // motion has ended.
      if (mCharTbl.IsEnd()) {
        mTimer = 60.0f;
        Rno(1) = 5;
      }
      break;
    case 5:
      mTimer -= Spd();
      if (mTimer < 0.0f) {
        // Moves the outer step on to 2 and clears the inner one, so that the next routine begins
        // at its own step 0.
        Rno(0) = 2;
        Rno(1) = 0;
      }
      break;
    default:
      Report(4101);
      break;
  }
}
