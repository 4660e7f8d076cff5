// The boss camera's modes of the late fights: 9, 10, 12 and 14 (the final fight).
#include <cmath>
#include <cstdlib>

#include "game/world/CActor.h"
#include "game/camera/CCameraBoss.h"
#include "game/world/CCollisionScr.h"
#include "game/player/CPlayer.h"
#include "game/camera/CameraWorld.h"
#include "game/enemy/EmSub.h"
#include "game/core/GameServices.h"
#include "game/world/IBossState.h"
#include "game/core/UtilityFunc.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CCameraBossLate";
constexpr float kDegree = 0.017453292f;
constexpr int kDegree16 = 182;
constexpr float kGoldenWide = 2.4142172f;

float Approach(float value, float goal, float f) { return value + (goal - value) * f; }

}  // namespace

// The boss's phase picks the row. The blend columns are parts of the gap closed in a frame, so
// 0.03 is slow. The boss mix of 0 in the last row puts the look-at point on the player alone.
const float BossCameraPhaseTable[BOSSCAM_PHASES][9] = {
    {120.0f, 400.0f, 250.0f, 0.03f, 0.03f, 0.5f, 200.0f, 0.3f, 0.3f},
    {120.0f, 400.0f, 250.0f, 0.03f, 0.03f, 0.5f, 350.0f, 0.3f, 0.3f},
    {60.0f, 650.0f, 350.0f, 0.03f, 0.03f, 0.25f, 200.0f, 0.3f, 0.3f},
    {60.0f, 650.0f, 350.0f, 0.03f, 0.03f, 0.25f, 300.0f, 0.3f, 0.3f},
    {9.0f, 400.0f, 250.0f, 0.03f, 0.03f, 0.5f, 200.0f, 0.3f, 0.3f},
    {9.0f, 400.0f, 250.0f, 0.03f, 0.03f, 0.5f, 350.0f, 0.3f, 0.3f},
    {15.0f, 600.0f, 300.0f, 0.03f, 0.03f, 0.1f, 200.0f, 0.3f, 0.3f},
    {15.0f, 600.0f, 300.0f, 0.03f, 0.03f, 0.1f, 200.0f, 0.3f, 0.3f},
    {60.0f, 400.0f, 350.0f, 0.03f, 0.03f, 0.35f, 200.0f, 0.3f, 0.3f},
    {30.0f, 450.0f, 250.0f, 0.03f, 0.03f, 0.0f, 200.0f, 0.3f, 0.3f},
};

// ---- mode 9: the rival ----

void CCameraBoss::UpdateMode9() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  IBossState* state = BossCameraState(boss);
  const FVECTOR head = GetHeadPoint();
  const FVECTOR raised{boss->mPos.x, boss->mPos.y + 100.0f, boss->mPos.z, 1.0f};
  // Every distance of this mode is measured across the floor (x and z): a rival high above in a
  // dive does not push the view back.
  // The view widens while the rival's flag is clear and for 30 frames after it is set.
  float& raise = mWork.y;
  // A missing state counts as a clear flag. From 50 degrees the view reaches 80 in 16 frames and
  // needs 47 to come back, while the raise takes 10 frames either way.
  if (state == nullptr || state->GetStateFlags() == 0) mCounterA = 30.0f;
  if (mCounterA > 0.0f) {
    mCounterA -= 1.0f;
    mFovDegrees = mFovDegrees * 1.03f > 80.0f ? 80.0f : mFovDegrees * 1.03f;
    raise = raise + 10.0f > 100.0f ? 100.0f : raise + 10.0f;
  } else {
    mFovDegrees = mFovDegrees * 0.99f < 50.0f ? 50.0f : mFovDegrees * 0.99f;
    raise = raise - 10.0f < 0.0f ? 0.0f : raise - 10.0f;
  }
  const int room = GetRoomNo();
  if (room == 144 || room == 234) {
    const FVECTOR look = BossCameraMix(raised, head, 0.4f);
    mWantTarget = look;
    const float span = BossCameraDistXZ(head, look);
    const float wide = span * kGoldenWide;
    if (room == 144) {
      mBossDistance = wide < 400.0f ? 400.0f : wide;
      // Past 800, which is a span of about 331, the pitch drops to 2 degrees and the yaw turns to
      // put the eye behind the player, 5 degrees to the side; span + 400 then leaves it roughly
      // 400 from the player. Nearer than that the yaw is left alone.
      if (mBossDistance <= 800.0f) {
        mPitch16 = static_cast<int16_t>(15 * kDegree16);
      } else {
        mPitch16 = static_cast<int16_t>(2 * kDegree16);
        StepYaw(UtilCalcRotYToTarget(&look, &head) - 0x38E, 0x7F);
        mBossDistance = span + 400.0f;
      }
      AnglesFrom16();
      CalcEye(&mWantEye, look);
    } else {
      mPitch16 = static_cast<int16_t>(5 * kDegree16);
      mBossDistance = wide < 450.0f ? 450.0f : wide;
      AnglesFrom16();
      CalcEye(&mWantEye, look);
      FVECTOR hit;
      const bool blocked = Line(look, mWantEye, 8, &hit);
      if (blocked) mWantEye = hit;
      // A blocked, cramped or distant view is built again. When the player is over 800 from the
      // centre, the yaw turns by at most a degree a frame to look from the centre toward the
      // player, which brings the eye to the inner side.
      if (blocked || BossCameraDistXZ(mWantEye, look) < 200.0f || mBossDistance > 800.0f) {
        const FVECTOR centre{2500.0f, 100.0f, 2500.0f, 1.0f};
        if (BossCameraDistXZ(head, centre) > 800.0f) StepYaw(UtilCalcRotYToTarget(&head, &centre), 0xB6);
        AnglesFrom16();
        CalcEye(&mWantEye, look);
        FVECTOR swept = mWantEye;
        Sweep(&swept, 100.0f);
        mWantEye.x = swept.x;
        mWantEye.z = swept.z;
        mWantTarget.y += raise * 0.5f;
        mWantEye.y += raise;
      }
    }
  } else {
    mPitch16 = static_cast<int16_t>(5 * kDegree16);
    const FVECTOR look = BossCameraMix(raised, head, 0.2f);
    mWantTarget = look;
    // The look-at point lies between player and rival, so the added 400 is the eye's distance
    // behind the player once the yaw lines up with the rival.
    mBossDistance = BossCameraDistXZ(look, head) + 400.0f;
    const float eyeDistance = BossCameraDistXZ(mEye, head);
    if (eyeDistance < 200.0f || eyeDistance > 1200.0f || !IsInView(head, 32, 32) || !IsInView(boss->mPos, -16, -16)) {
      const int goal = UtilCalcRotYToTarget(&boss->mPos, &head);
      // Marking the swing as begun keeps TurnAssist from starting its 18 even frames, which ignore
      // the limit of 0x16C, two degrees a frame.
      mAssistStarted = 1;
      StepYaw(goal, TurnAssist(BossCameraTurnSize(goal - mYaw16), 0x16C));
    }
    AnglesFrom16();
    CalcEye(&mWantEye, look);
    if (mWantEye.z > 1800.0f && mWantEye.z < 5200.0f) {
      FVECTOR hit;
      if (Line(look, mWantEye, 8, &hit)) {
        // Onto the wall, then a tenth of the way back toward the look point.
        for (int i = 0; i < 3; ++i) mWantEye[i] = hit[i] + (look[i] - hit[i]) * 0.1f;
        mLift = mLift + 3.0f > 40.0f ? 40.0f : mLift + 3.0f;
      } else {
        mLift = mLift - 3.0f < 0.0f ? 0.0f : mLift - 3.0f;
      }
      mWantTarget.y += mLift;
      mWantEye.y += mLift;
    } else if (mWantEye.z > 5550.0f) {
      mWantEye.z = 5550.0f;
    }
    const int code = state != nullptr ? state->GetStateCode() : 0;
    if (code == 42 || code == 59 || code == 60) {
      mWantTarget.y += raise;
      mWantEye.y += raise;
    } else if (code == 63 || code == 64) {
      mWantEye.y += raise;
    }
  }
  mWantEye.w = 1.0f;
  Finish();
}

// ---- mode 10 ----

void CCameraBoss::UpdateMode10() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  const FVECTOR head = GetHeadPoint();
  const bool lockOn = GetLockOn();
  const float eyeDistance = BossCameraDistXZ(mEye, head);
  if (lockOn && IsInView(head, -88, -40) && IsInView(boss->mPos, 0, 0) && eyeDistance >= 300.0f &&
      eyeDistance <= 800.0f) {
    // x and z stay where the last frame left them, so small moves of the player do not drag the
    // view. y is set again because WallLift added its lift to it.
    mWantTarget.y = head.y;
  } else {
    mWantTarget = head;
  }
  int pitchGoal = mPitch16;
  if (gBossCameraRequest.subStep == 1) {
    Orbit();
  } else {
    mBossDistance = 400.0f;
    if (!lockOn) {
      TurnYawByStick();
      pitchGoal = 0xAAB;
    } else {
      FVECTOR toward;
      EmSubGetDirAngle(&head, &mLockOnPos, &toward);
      pitchGoal = BossCameraAngle16(toward.x) + 5 * kDegree16;
      const int yawGoal = BossCameraAngle16(toward.y);
      // A fresh swing ignores the limit for 18 frames: a quarter turn moves 16384 / 18 = 910 a
      // frame. The limit of two degrees applies after that.
      StepYaw(yawGoal, TurnAssist(BossCameraTurnSize(yawGoal - mYaw16), 0x16C));
    }
  }
  StepPitch(pitchGoal, 0xB6);
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  WallLift(40.0f);
  Finish();
}

// ---- mode 12: the two players ----

void CCameraBoss::Mode12Follow(bool second) {
  IActor* boss = Target();
  CPlayer* player = CameraPlayer();
  // The lock-on position comes from the main player even when the view follows the second one, and
  // is asked for whether or not lock-on is held.
  if (player != nullptr) player->GetLockOnPos(&mLockOnPos);
  const FVECTOR look = GetHeadPoint(second);
  mWantTarget = look;
  mBossDistance = 500.0f;
  StepPitch(0x4FA, 0xB6);
  FVECTOR toward;
  EmSubGetDirAngle(&look, &mLockOnPos, &toward);
  const int yawGoal = BossCameraAngle16(toward.y);
  const float eyeDistance = Vu0Distance(&mEye, &look);
  mAssistStarted = 1;
  // Worked out even when the yaw then rests, so the fine-step flag keeps following the size of the
  // turn.
  const int16_t step = TurnAssist(BossCameraTurnSize(yawGoal - mYaw16), 0x16C);
  if (eyeDistance < 300.0f || eyeDistance > 800.0f || !IsInView(look, -88, -40) ||
      (boss != nullptr && !IsInView(boss->mPos, 0, 0))) {
    StepYaw(yawGoal, step);
  }
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  FVECTOR hit;
  if (Line(look, mWantEye, 2, &hit)) mWantEye = hit;
  CCollisionScr* scenery = CameraScenery();
  SSphere probe{mWantEye, 30.0f};
  const bool touches = scenery != nullptr && scenery->PushSphere(&probe);
  if (BossCameraDistXZ(mWantEye, look) >= 250.0f && !touches) {
    mLift = mLift - 3.0f < 0.0f ? 0.0f : mLift - 3.0f;
  } else {
    // While the eye is cramped it climbs by up to 300 in 20 frames, and the look-at point moves
    // 100 past the player, so the view looks down over the player. Once there is room, sinking
    // back from 300 takes 100 frames.
    mWantTarget = BossCameraAhead(mWantTarget, mYaw16, 100.0f);
    mLift = mLift + 15.0f > 300.0f ? 300.0f : mLift + 15.0f;
  }
  mWantEye.y += mLift;
  Finish(second);
}

void CCameraBoss::Mode12Wide() {
  const FVECTOR look = GetHeadPoint();
  mWantTarget = look;
  mBossDistance = 600.0f;
  mAngles.x = 0.4363323f;
  mPitch16 = BossCameraAngle16(mAngles.x);
  int16_t turn = 0;
  int16_t step = 0;
  StickTurn(&turn, &step);
  // StickTurn's step is replaced by 0x5B, half a degree, so centring and drift both turn at that
  // pace. The stick's own degree has already gone into mYaw16, and the distance may have become
  // 800.
  UtilStepAngle(&mYaw16, &turn, 0x5B);
  mAngles.y = static_cast<float>(mYaw16) * VU0_RAD_PER_ANGLE16;
  CalcEye(&mWantEye, mWantTarget);
  FVECTOR hit;
  if (Line(look, mWantEye, 8, &hit)) mWantEye = hit;
  if (BossCameraDistXZ(mWantEye, look) >= 200.0f) {
    mLift = mLift - 6.0f < 0.0f ? 0.0f : mLift - 6.0f;
  } else {
    mWantTarget = BossCameraAhead(mWantTarget, mYaw16, 100.0f);
    mLift = mLift + 15.0f > 300.0f ? 300.0f : mLift + 15.0f;
  }
  mWantEye.y += mLift;
  Finish();
}

void CCameraBoss::UpdateMode12() {
  const BossCameraRequest& request = gBossCameraRequest;
  switch (request.subStep) {
    case 0:
      Mode12Follow(false);
      break;
    case 2: {
      IBossState* state = BossCameraState(Target());
      // The second player is followed while the boss's state code is 0. Without a state or a
      // second player the view stays with the main one.
      const bool second = state != nullptr && state->GetStateCode() == 0 && CameraPlayer(true) != nullptr;
      Mode12Follow(second);
      if (request.changed == 1) {
        // Finish has just eased the view, so a fresh request replaces it with the wanted one to
        // make a cut, and the matrix is rebuilt to match. Update clears the mark afterwards, which
        // keeps the cut to one frame.
        mEye = mWantEye;
        mTarget = mWantTarget;
        CalcMatrix();
      }
      break;
    }
    case 3:
      Mode12Wide();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// ---- mode 14: the final fight ----

void CCameraBoss::UpdateMode14() {
  IActor* boss = gpCameraFinalBoss;
  if (boss == nullptr) return;
  if (ActorWorkGone(boss)) {
    // Forgetting the pointer keeps later frames from reading an actor that has ended; this mode
    // then leaves the view as it stands.
    gpCameraFinalBoss = nullptr;
    return;
  }
  FVECTOR player;
  if (!CameraPlayerPos(&player)) return;
  IBossState* state = BossCameraState(boss);
  int phase = state != nullptr ? state->GetPhase() : 0;
  phase = phase < 0 ? 0 : (phase >= BOSSCAM_PHASES ? BOSSCAM_PHASES - 1 : phase);
  const float* row = BossCameraPhaseTable[phase];
  const float limit = row[0] * kDegree;
  const float mix = row[5];

  FVECTOR d{boss->mPos.x - player.x, 0.0f, boss->mPos.z - player.z, 0.0f};
  const float dLength = Vu0LengthXZ(&d);
  // With both on one spot d stays zero, which avoids a division by zero and puts the eye point
  // straight above the player.
  if (dLength > 0.0f) d = FVECTOR{d.x / dLength, 0.0f, d.z / dLength, 0.0f};
  const FVECTOR behind{player.x - d.x * row[1], player.y + row[2], player.z - d.z * row[1], 1.0f};
  FVECTOR look{player.x * (1.0f - mix) + boss->mPos.x * mix, 0.0f, player.z * (1.0f - mix) + boss->mPos.z * mix, 1.0f};
  // A boss more than 100 above the player no longer counts in the look-at height. In row 0 with
  // the player at 0, a boss at 100 gives 200 x 0.5 + 100 x 0.5 = 150, and one at 101 gives 200.
  look.y = boss->mPos.y - player.y <= 100.0f ? (player.y + row[6]) * (1.0f - mix) + boss->mPos.y * mix
                                              : player.y + row[6];

  // The goal keeps the camera's bearing around the look point at the table's distance.
  FVECTOR v{look.x - mEye.x, 0.0f, look.z - mEye.z, 0.0f};
  const float vLength = Vu0LengthXZ(&v);
  if (vLength > 0.0f) v = FVECTOR{v.x / vLength, 0.0f, v.z / vLength, 0.0f};
  const float span = BossCameraDistXZ(look, behind);
  FVECTOR goal{look.x - v.x * span, behind.y, look.z - v.z * span, 1.0f};

  bool stick = false;
  const FVECTOR side{v.z, 0.0f, -v.x, 0.0f};  // (0, 1, 0) x v
  if (CameraStickLeft()) {
    goal.x += side.x * 100.0f;
    goal.z += side.z * 100.0f;
    stick = true;
  }
  if (CameraStickRight()) {
    goal.x -= side.x * 100.0f;
    goal.z -= side.z * 100.0f;
    stick = true;
  }
  // Phase changes count from phase 2 on. While the counter runs, the goal is the point behind the
  // player, which also overrides the stick's push.
  if (CameraCentrePressed() || (phase != gCameraFinalPhase && phase >= 2)) mCounterA = 30.0f;
  gCameraFinalPhase = phase;
  if (mCounterA > 0.0f) {
    goal.x = behind.x;
    goal.z = behind.z;
  }
  if (!stick) {
    FVECTOR a{behind.x - look.x, 0.0f, behind.z - look.z, 0.0f};
    FVECTOR b{goal.x - look.x, 0.0f, goal.z - look.z, 0.0f};
    const float r = Vu0LengthXZ(&b);
    const float aLength = Vu0LengthXZ(&a);
    if (aLength > 0.0f && r > 0.0f) {
      a = FVECTOR{a.x / aLength, 0.0f, a.z / aLength, 0.0f};
      b = FVECTOR{b.x / r, 0.0f, b.z / r, 0.0f};
      // A dot product below cos(limit) means the angle is over the limit. With 60 degrees, a = (1,
      // 0) and b = (0, 1) in x and z, t is flipped to (0, 1) and the goal's direction becomes
      // (0.5, 0.866). Stick input skips this, so it can push past the limit.
      if (a.x * b.x + a.z * b.z < std::cos(limit)) {
        // Held at the angle limit, on its own side.
        FVECTOR t{a.z, 0.0f, -a.x, 0.0f};
        if (t.x * b.x + t.z * b.z <= 0.0f) t = FVECTOR{-t.x, 0.0f, -t.z, 0.0f};
        goal.x = look.x + r * (a.x * std::cos(limit) + t.x * std::sin(limit));
        goal.z = look.z + r * (a.z * std::cos(limit) + t.z * std::sin(limit));
      }
    }
  }
  float eyeXZ = row[3], eyeY = row[4], targetXZ = row[7], targetY = row[8];
  if (mCounterA > 0.0f) {
    eyeXZ = eyeY = targetXZ = targetY = 0.2f;
    mCounterA -= 1.0f;
  } else if (stick) {
    eyeXZ = eyeY = targetXZ = targetY = 0.1f;
  }
  // This mode moves the real eye and target itself and does not call Finish, so mBlend and the
  // least eye height above the player play no part, and mFov keeps its last value.
  mEye.x = Approach(mEye.x, goal.x, eyeXZ);
  mEye.z = Approach(mEye.z, goal.z, eyeXZ);
  mEye.y = Approach(mEye.y, behind.y, eyeY);
  mTarget.x = Approach(mTarget.x, look.x, targetXZ);
  mTarget.z = Approach(mTarget.z, look.z, targetXZ);
  mTarget.y = Approach(mTarget.y, look.y, targetY);
  mEye.w = mTarget.w = 1.0f;
  CalcMatrix();
}
