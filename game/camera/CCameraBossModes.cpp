// The boss camera's modes of the early fights: 1 to 8, 11 and 13.
#include <cmath>
#include <cstdlib>

#include "game/camera/CCameraBoss.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/camera/CameraWorld.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/world/IActor.h"
#include "game/world/IBossState.h"
#include "game/core/UtilityFunc.h"
#include "high/collision/CCollision.h"

namespace {

// A full turn is 65536 units in the 16-bit angles and 2 pi in the float ones, so code that changes
// one set must bring the other into line, through AnglesFrom16 or AnglesTo16, before the other set
// is read.
constexpr float kDegree = 0.017453292f;
// 65536 / 360 is 182.04, so whole-degree products fall slightly short: 30 * 182 is 5460, while the
// hex and decimal literals below use 5461 for 30 degrees.
constexpr int kDegree16 = 182;
constexpr float kGoldenWide = 2.4142172f;
constexpr uint32_t kWallMask = 8;
constexpr uint32_t kCartBit = 1u << 22;
constexpr uint32_t kHintNear = 1u << 31;
constexpr uint32_t kHintHigh = 1u << 30;
constexpr uint32_t kHintSteep = 1u << 29;

// The mode-4 areas 0, 1, 2, 3, 6, 100 and 101 use the fixed points 0 to 6.
int Mode4Point(int area) {
  // The index found here is also the row in BossCameraMode4Points, so both tables must keep the
  // same order. Area 100 gives 5, the row that starts with -1135.04.
  static constexpr int kAreas[BOSSCAM_MODE4_POINTS] = {0, 1, 2, 3, 6, 100, 101};
  for (int i = 0; i < BOSSCAM_MODE4_POINTS; ++i) {
    if (kAreas[i] == area) return i;
  }
  // 255 means that the area has no fixed point. UpdateMode4 tests for it before the value is used
  // as a row index.
  return 255;
}

}  // namespace

const float BossCameraMode4Points[BOSSCAM_MODE4_POINTS][3] = {
    {-182.94f, 2371.94f, 1811.56f}, {-1636.59f, 2268.55f, 3315.83f}, {-182.94f, 2371.94f, 1811.56f},
    {-1636.59f, 2268.55f, 3315.83f}, {2082.04f, 2339.19f, 1798.53f}, {-1135.04f, 2031.19f, 2940.53f},
    {367.04f, 1938.19f, 1858.53f},
};

// ---- mode 1: the cart fight, on the diagonal x = z ----

void CCameraBoss::UpdateMode1() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  IBossState* state = BossCameraState(boss);
  SetBlends(0.8f);
  const FVECTOR head = GetHeadPoint();
  mWantTarget = head;
  // The low byte works as a command. 0 places the camera once and then writes 3, so the cut isn't
  // repeated; 1 and 2 pin a side for as long as they stand; 3 lets the lock-on choose the side.
  switch (gCameraHintWord & 0xFF) {
    case 0:
      mBossDistance = 200.0f;
      // 0x2000 is 45 degrees, which lies along the diagonal x = z.
      mYaw16 = 0x2000;
      AnglesFrom16();
      CalcEye(&mWantEye, head);
      // Writing mEye and mTarget directly makes this a cut, with no glide from wherever the view
      // was before.
      mEye = mWantEye;
      mTarget = mWantTarget;
      gCameraHintWord = 3;
      mFlags[0] = 1;
      break;
    case 1: mFlags[0] = 0; break;
    case 2: mFlags[0] = 1; break;
    case 3:
      if (GetLockOn()) {
        const FVECTOR point{5600.0f, 7016.0f, 5600.0f, 1.0f};
        // Side 1 is taken while the boss is at least as near to the point as the head is, ties
        // included. Without a lock-on the last side stays.
        mFlags[0] = BossCameraDistXZ(boss->mPos, point) <= BossCameraDistXZ(head, point) ? 1 : 0;
      }
      break;
    default: break;
  }
  FVECTOR cart;
  const bool hasCart = state != nullptr && state->GetCartPosition(&cart);
  // cart is filled only when GetCartPosition succeeds, so hasCart has to be tested before cart is
  // read.
  const bool near = BossCameraDistXZ(boss->mPos, head) < 500.0f || (hasCart && BossCameraDistXZ(cart, head) < 800.0f);
  if ((state != nullptr && state->GetStateCode() != 0) ||
      (state != nullptr && (state->GetStateFlags() & kCartBit) != 0 && near)) {
    mPitch16 = static_cast<int16_t>(30 * kDegree16);
    mBossDistance = 700.0f;
  } else {
    mPitch16 = 0;
    mBossDistance = 500.0f;
  }
  // The two goals are 45 and about -135 degrees. They lie 32767 units apart, one less than a half
  // turn, so the difference still fits in 16 bits and keeps its sign: the view swings back the way
  // it came.
  const int goal = mFlags[0] != 0 ? 0x2000 : -0x5FFF;
  // The cast wraps the difference to the shorter way round before it is divided. A full change of
  // side gives 32767 / 4 = 8191, which is then capped at 0x71C (1820 units, 10 degrees).
  const int quarter = static_cast<int16_t>(goal - mYaw16) / 4;
  if (std::abs(quarter) > 0x71C) {
    mBlend[BOSSCAM_EYE_XZ] = 0.01f;
    mBlend[BOSSCAM_EYE_Y] = 0.01f;
  }
  const int step = std::abs(quarter) < 0x71C ? std::abs(quarter) : 0x71C;
  StepYaw(goal, step);
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  // The mean of x and z moves the eye onto the diagonal: 5000 and 5600 both become 5300. It has to
  // come after CalcEye, which writes the eye anew.
  const float mean = (mWantEye.x + mWantEye.z) * 0.5f;
  mWantEye.x = mWantEye.z = mean;
  WallLift(20.0f);
  Finish();
}

// ---- mode 2: the cart fight's free view ----

void CCameraBoss::UpdateMode2() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  IBossState* state = BossCameraState(boss);
  // The boss's forward speed: while it runs the view follows quickly.
  const float c = EnemyMove(boss).z;
  if (c > 3.0f) SetBlends(0.8f);
  const FVECTOR head = GetHeadPoint();
  mWantTarget = head;
  FVECTOR cart;
  const bool hasCart = state != nullptr && state->GetCartPosition(&cart);
  if (c < 3.0f &&
      (BossCameraDistXZ(boss->mPos, head) < 500.0f || (hasCart && BossCameraDistXZ(cart, head) < 800.0f))) {
    // This replaces the whole word, so a kHintHigh set elsewhere is dropped and the 45-degree view
    // below wins.
    gCameraHintWord = kHintNear | kHintSteep;
  }
  const int stateCode = state != nullptr ? state->GetStateCode() : 0;
  // With the near bit set the eye is placed from angles and distance, and the high bit beats the
  // steep one. If neither of those is set, the angles and distance read back at the end of the
  // last frame carry on.
  if ((gCameraHintWord & kHintNear) != 0) {
    if ((gCameraHintWord & kHintHigh) != 0) {
      mAngles.x = 15.0f * kDegree;
      mBossDistance = 1000.0f;
    } else if ((gCameraHintWord & kHintSteep) != 0) {
      mAngles.x = 45.0f * kDegree;
      mBossDistance = stateCode == 0 ? 800.0f : 500.0f;
    }
    CalcEye(&mWantEye, head);
  } else {
    // Without the near bit the eye goes 500 behind the head. The yaw is the boss's own facing when
    // the steep bit is set and its state code isn't 0, else the direction between boss and head.
    const int16_t yaw =
        (gCameraHintWord & kHintSteep) != 0 && stateCode != 0 && state != nullptr
            ? state->GetFacing()
            : UtilCalcRotYToTarget(&boss->mPos, &head);
    mWantEye = BossCameraBehind(head, yaw, 500.0f);
    if ((gCameraHintWord & kHintSteep) != 0) mWantEye.y += 150.0f;
  }
  FVECTOR hit;
  if (Line(head, mWantEye, kWallMask, &hit)) mWantEye = hit;
  if (BossCameraDistXZ(mWantEye, head) < 200.0f) {
    // The lift moves by 3 a frame between 0 and 20, so a full rise takes seven frames and the view
    // doesn't jump when the distance crosses 200.
    mLift = mLift + 3.0f > 20.0f ? 20.0f : mLift + 3.0f;
  } else {
    mLift = mLift - 3.0f < 0.0f ? 0.0f : mLift - 3.0f;
  }
  mWantEye.y += mLift;
  mWantTarget.y += mLift;
  EmSubBlendVec(&mEye, &mWantEye, mBlend[BOSSCAM_EYE_XZ], mBlend[BOSSCAM_EYE_Y]);
  EmSubBlendVec(&mTarget, &mWantTarget, mBlend[BOSSCAM_TARGET_XZ], mBlend[BOSSCAM_TARGET_Y]);
  FVECTOR swept = mWantEye;
  Sweep(&swept, 15.0f);
  // Only x and z are taken from the sweep; the height stays as wished, lift included.
  mWantEye.x = swept.x;
  mWantEye.z = swept.z;
  Finish();
  // Angles and distance are read back from the eye and target as they now stand, so a later frame
  // that keeps them starts from the view on screen and not from an old wish.
  EmSubGetDirAngle(&mEye, &mTarget, &mAngles);
  AnglesTo16();
  mBossDistance = Vu0Distance(&mEye, &mTarget);
  // The hints last for one frame in this mode, so a caller that wants a view to stay must set its
  // bits again each frame.
  gCameraHintWord = 0;
}

// ---- mode 3: the arena with a fixed point ----

void CCameraBoss::UpdateMode3() {
  const FVECTOR fixed{2520.0f, 200.0f, 3000.0f, 1.0f};
  const FVECTOR head = GetHeadPoint();
  // Kept before CalcEye overwrites it, because the last branch may need to hold the eye at this
  // place.
  const FVECTOR lastWant = mWantEye;
  mWantTarget = head;
  mBossDistance = 400.0f;
  FVECTOR toward;
  if (!GetLockOn()) {
    EmSubGetDirAngle(&head, &fixed, &toward);
    mAngles.x = 4.0f * kDegree;
    mAngles.y = toward.y;
  } else {
    FVECTOR aim = mLockOnPos;
    aim.z += 300.0f;
    // The aim point drops by 50 but not below height 50: 120 becomes 70, and 80 becomes 50.
    aim.y = aim.y - 50.0f < 50.0f ? 50.0f : aim.y - 50.0f;
    EmSubGetDirAngle(&head, &aim, &toward);
    // Small movements of the aim don't turn the view: pitch follows once it is 15 degrees off, yaw
    // once it is 35 degrees off. The yaw difference is wrapped first, so 179 and -179 degrees
    // count as 2 apart.
    if (std::fabs(toward.x - mAngles.x) >= 15.0f * kDegree) mAngles.x = toward.x;
    if (std::fabs(Vu0WrapAngle(toward.y - mAngles.y)) >= 35.0f * kDegree) mAngles.y = toward.y;
    if (mAngles.x < -20.0f * kDegree) mAngles.x = -20.0f * kDegree;
    if (mAngles.x > 15.0f * kDegree) mAngles.x = 15.0f * kDegree;
  }
  CalcEye(&mWantEye, mWantTarget);
  WallLift(20.0f);
  if (Vu0Distance(&mEye, &head) > 800.0f) {
    // From the next frame the view turns to the fixed point again.
    EmSubGetDirAngle(&head, &fixed, &toward);
    mAngles.x = 4.0f * kDegree;
    mAngles.y = toward.y;
  } else if (BossCameraDistXZ(mWantEye, fixed) < 800.0f) {
    // A wished eye within 800 of the fixed point is refused and last frame's wish is used again.
    mWantEye = lastWant;
  }
  AnglesTo16();
  SetBlends(0.9f);
  Finish();
}

// ---- mode 4: fixed points by camera area, else the default boss view ----

void CCameraBoss::UpdateMode4() {
  CGameMediator* mediator = GetGameMediator();
  // Without a mediator the area becomes 255, which isn't in the area list, so the default view
  // runs.
  const int area = mediator != nullptr ? mediator->GetCameraFlag() : 255;
  mSubMode = static_cast<uint8_t>(Mode4Point(area));
  if (mSubMode == 255) {
    UpdateMode4Default();
  } else {
    UpdateMode4Point();
  }
  Finish();
  // Written last, because both sub-views compare it with 255 to notice the frame in which the view
  // changes between fixed point and default.
  mPrevSubMode = mSubMode;
}

void CCameraBoss::UpdateMode4Point() {
  if (!GetLockOn() && Target() != nullptr) mLockOnPos = Target()->mPos;
  mWantTarget = GetHeadPoint();
  const float* point = BossCameraMode4Points[mSubMode];
  mWantEye = FVECTOR{point[0], point[1], point[2], 1.0f};
  // A changed request starts 60 frames with the blend value 0.999. The value is chosen before the
  // counter goes down, so the frame of the request is one of the 60.
  if (gBossCameraRequest.changed == 1) mCounterB = 60.0f;
  const float keep = mCounterB > 0.0f ? 0.999f : 0.98f;
  if (mCounterB > 0.0f) mCounterB -= 1.0f;
  mBlend[BOSSCAM_EYE_XZ] = keep;
  mBlend[BOSSCAM_EYE_Y] = keep;
  // This must stay below the two assignments above, since on the first frame after the default
  // view it has to override them.
  if (mPrevSubMode == 255) SetBlends(0.0f);
}

void CCameraBoss::UpdateMode4Default() {
  IActor* boss = Target();
  const FVECTOR head = GetHeadPoint();
  mWantTarget = head;
  mBossDistance = 600.0f;
  IBossState* state = BossCameraState(boss);
  // Thirty frames in a row of the boss's special state are counted; from the next one on the view
  // looks down.
  bool lookDown = false;
  if (state != nullptr && state->GetStateFlags() != 0) {
    if (mCounterA >= 30.0f) {
      lookDown = true;
    } else {
      mCounterA += 1.0f;
    }
  } else {
    mCounterA = 0.0f;
  }
  // Starting from the present pitch means that the pitch holds when there is neither a lock-on nor
  // a boss.
  int pitchGoal = mPitch16;
  FVECTOR toward;
  if (GetLockOn()) {
    EmSubGetDirAngle(&head, &mLockOnPos, &toward);
    if (toward.x < -50.0f * kDegree) toward.x = -50.0f * kDegree;
    // Each degree of looking up beyond 10 adds 12.5 to the distance. At -30 degrees that is 250,
    // giving 850; the limit of -50 degrees gives at most 1100.
    if (toward.x < -10.0f * kDegree) mBossDistance += 12.5f * (-10.0f - toward.x / kDegree);
    pitchGoal = BossCameraAngle16(toward.x);
    const int yawGoal = BossCameraAngle16(toward.y);
    const int16_t step = TurnAssist(BossCameraTurnSize(yawGoal - mYaw16), 364);
    StepYaw(yawGoal, step);
  } else {
    if (boss != nullptr) {
      EmSubGetDirAngle(&head, &boss->mPos, &toward);
      const float pitch = toward.x < -20.0f * kDegree ? -20.0f * kDegree : (toward.x > 20.0f * kDegree ? 20.0f * kDegree : toward.x);
      pitchGoal = BossCameraAngle16(pitch);
    }
    TurnYawByStick();
  }
  // Placed after both branches, so looking down also overrides the pitch of a lock-on.
  if (lookDown) pitchGoal = 20 * kDegree16;
  StepPitch(pitchGoal, 364);
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  // The walls: in action kind 9 a line from below the head lifts the view on any hit, else only
  // walls (faces with a horizontal normal) lift it.
  bool lift = false;
  FVECTOR hit;
  SCollisionPoly poly{};
  if (mActionKind == 9) {
    const FVECTOR low{head.x, head.y - 100.0f, head.z, 1.0f};
    if (Line(low, mWantEye, 0, &hit, &poly)) {
      // These 100 come at once, on top of the gradual lift below. The first blocked frame
      // therefore raises the eye by 105 if the lift was 0.
      mWantEye.y += 100.0f;
      mBlend[BOSSCAM_TARGET_Y] = 0.5f;
      lift = true;
    }
  } else if (Line(head, mWantEye, 0, &hit, &poly)) {
    lift = poly.normal[0] != 0.0f || poly.normal[2] != 0.0f;
  }
  mLift = lift ? (mLift + 5.0f > 30.0f ? 30.0f : mLift + 5.0f) : (mLift - 5.0f < 0.0f ? 0.0f : mLift - 5.0f);
  mWantEye.y += mLift;
  mWantTarget.y += mLift;
  // On the first default frame after a fixed point all blends are zeroed, including the 0.5 that
  // the wall test may just have set.
  if (mPrevSubMode != 255) SetBlends(0.0f);
  EmSubBlendVec(&mEye, &mWantEye, mBlend[BOSSCAM_EYE_XZ], mBlend[BOSSCAM_EYE_Y]);
  EmSubBlendVec(&mTarget, &mWantTarget, mBlend[BOSSCAM_TARGET_XZ], mBlend[BOSSCAM_TARGET_Y]);
  // The blended eye lies somewhere between the old and the wished place, so a wall can stand
  // before it even if the wish itself is clear. It is tested again from the blended target.
  if (Line(mTarget, mEye, 0, &hit)) mEye = hit;
}

// ---- mode 5: two bosses ----

void CCameraBoss::UpdateMode5() {
  IActor* first = Target();
  IActor* second = Second();
  if (first == nullptr && second == nullptr) return;
  IActor* locked = CameraPlayer() != nullptr ? CLockOnTarget::GetLockOnActor() : nullptr;
  const FVECTOR head = GetHeadPoint();
  const bool both = first != nullptr && second != nullptr;
  FVECTOR aim = head;
  if (!both) {
    mPitch16 = static_cast<int16_t>(5 * kDegree16);
    mBossDistance = 400.0f;
    if (locked != nullptr) aim = locked->mPos;
  } else {
    mPitch16 = static_cast<int16_t>(10 * kDegree16);
    const float t = locked == first ? 0.7f : (locked == second ? 0.3f : 0.5f);
    aim = BossCameraMix(first->mPos, second->mPos, t);
    mBossDistance = 600.0f;
    // Only the boss that isn't locked on is asked for its flags. Either of its two lowest bits
    // widens the distance from 600 to 700.
    IActor* free = locked == first ? second : (locked == second ? first : nullptr);
    IBossState* state = BossCameraState(free);
    if (state != nullptr && (state->GetStateFlags() & 3) != 0) mBossDistance = 700.0f;
  }
  mWantTarget = head;
  if (GetLockOn() && locked != nullptr) {
    // The view turns only once the head or the locked boss leaves the picture, or the eye is too
    // far from the head. Otherwise the goal is the present yaw and the turn size is 0.
    const bool turn = !IsInView(head, -88, -40) || !IsInView(locked->mPos, 0, 0) ||
                      Vu0Distance(&mEye, &head) > (both ? 700.0f : 500.0f);
    const int goal = turn ? UtilCalcRotYToTarget(&aim, &head) : mYaw16;
    const float near = BossCameraDistXZ(aim, head);
    // Close to the aim point its direction swings widely with each small step of the player. Below
    // 120 no turn is asked for, and below 400 the step is quartered: 364 becomes 91, and steps
    // under 4 become 0.
    const int size = near < 120.0f ? 0 : BossCameraTurnSize(goal - mYaw16);
    int step = TurnAssist(size, 364);
    if (near < 400.0f) step /= 4;
    StepYaw(goal, step);
  } else {
    TurnYawByStick();
  }
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  FVECTOR hit;
  if (Line(head, mWantEye, kWallMask, &hit)) mWantEye = hit;
  // Refilled on every squeezed frame, so the high view lasts 14 more frames after the eye has room
  // again and doesn't flicker at the limit.
  if (BossCameraDistXZ(mWantEye, head) < 200.0f) mHighView = 15.0f;
  if (mHighView > 0.0f) {
    mHighView -= 1.0f;
    mWantTarget = BossCameraAhead(mWantTarget, mYaw16, 100.0f);
    // The lift rises in 20 frames (15 each, to 300) and sinks in 75 (4 each). The field of view
    // widens from 50 to 60 degrees in seven frames and narrows more slowly.
    mLift = mLift + 15.0f > 300.0f ? 300.0f : mLift + 15.0f;
    mFovDegrees = mFovDegrees * 1.03f > 60.0f ? 60.0f : mFovDegrees * 1.03f;
  } else {
    mLift = mLift - 4.0f < 0.0f ? 0.0f : mLift - 4.0f;
    mFovDegrees = mFovDegrees * 0.99f < 50.0f ? 50.0f : mFovDegrees * 0.99f;
  }
  mWantEye.y += mLift;
  // The lift moves the eye off the line that was tested above, so a lifted eye needs its own
  // sweep.
  if (mLift > 0.0f) Sweep(&mWantEye, 15.0f);
  Finish();
}

// ---- mode 6: the orbit and the raised boss point ----

void CCameraBoss::UpdateMode6() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  mLockOnPos = FVECTOR{boss->mPos.x, boss->mPos.y + 80.0f, boss->mPos.z, 1.0f};
  const FVECTOR head = GetHeadPoint();
  mWantTarget = head;
  if (gBossCameraRequest.subStep == 1) {
    Orbit();
  } else {
    mBossDistance = 450.0f;
    FVECTOR toward;
    EmSubGetDirAngle(&head, &mLockOnPos, &toward);
    const int pitchGoal = BossCameraAngle16(toward.x) + 10 * kDegree16;
    const int yawGoal = BossCameraAngle16(toward.y);
    const float eyeDistance = BossCameraDistXZ(mEye, head);
    // The yaw is left alone while head and boss are in view and the eye is between 300 and 800
    // from the head. Within 70 of the boss it isn't turned at all, as the direction is unsteady
    // there.
    const bool turn = !IsInView(head, -88, -40) || !IsInView(boss->mPos, -32, 16) || eyeDistance > 800.0f ||
                      eyeDistance < 300.0f;
    if (turn && BossCameraDistXZ(mLockOnPos, head) >= 70.0f) {
      mAssistStarted = 1;
      StepYaw(yawGoal, TurnAssist(BossCameraTurnSize(yawGoal - mYaw16), 0x2D8));
    }
    StepPitch(pitchGoal, 0x222);
    // 0x1555 is 30 degrees. Only the upper side is limited here.
    if (mPitch16 > 0x1555) mPitch16 = 0x1555;
  }
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  FVECTOR hit;
  if (Line(head, mWantEye, kWallMask, &hit)) {
    mWantEye = hit;
    const bool close = BossCameraDistXZ(mWantEye, head) < 100.0f && BossCameraDistXZ(mLockOnPos, head) < 200.0f;
    mCounterA = close ? mCounterA + 1.0f : 0.0f;
    // The counter needs 31 blocked and close frames in a row; a single frame that is free or less
    // close sets it back to 0.
    if (mCounterA > 30.0f) {
      // Blocked too long: the camera cuts to the room's centre side.
      const FVECTOR centre{2500.0f, 100.0f, 2500.0f, 1.0f};
      mCounterA = 0.0f;
      mPitch16 = 0x38E;
      mYaw16 = UtilCalcRotYToTarget(&centre, &head);
      mLift = 0.0f;
      AnglesFrom16();
      // The wished eye still holds the wall hit from above, so it has to be worked out again from
      // the new angles before it is copied to mEye for the cut.
      CalcEye(&mWantEye, mWantTarget);
      mEye = mWantEye;
    }
    mLift = mLift + 3.0f > 25.0f ? 25.0f : mLift + 3.0f;
  } else {
    mCounterA = 0.0f;
    mLift = mLift - 3.0f < 0.0f ? 0.0f : mLift - 3.0f;
  }
  mWantEye.y += mLift;
  mWantTarget.y += mLift;
  Finish();
}

// ---- mode 7: ten probes for an open side ----

void CCameraBoss::UpdateMode7() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  // The offsets are 10, 30, 60, 90 and 120 degrees to either side, nearest first. Even entries are
  // the plus side and odd ones the minus side; the sums and the search in steps of 2 depend on
  // that order.
  static constexpr int kOffsets[10] = {1820, -1819, 5461, -5460, 10923, -10922, 16384, -16383, 21845, -21844};
  static constexpr float kFactors[10] = {0.8f, 0.8f, 0.85f, 0.85f, 0.93f, 0.93f, 1.0f, 1.0f, 0.93f, 0.93f};
  constexpr int kNoProbe = 10;
  // The yaw goal must outlast the frame, since most frames don't probe. It sits in slot 10, behind
  // the ten probe lengths, and a float holds any 16-bit angle exactly.
  float& yawGoal = mWorkArea[10];
  const FVECTOR head = GetHeadPoint();
  const FVECTOR raised{boss->mPos.x, boss->mPos.y + 200.0f, boss->mPos.z, 1.0f};
  const FVECTOR look = BossCameraMix(raised, head, 0.4f);
  const float d = Vu0Distance(&head, &look);
  mWantTarget = look;
  // New probes are made only when the head leaves the picture or is more than 1000 from the eye.
  // Until then the chosen side stays and just the distance is adapted.
  if (!IsInView(head, -88, -40) || BossCameraDistXZ(head, mEye) > 1000.0f) {
    const int direction = UtilCalcRotYToTarget(&look, &head);
    // The fallback for a far boss and for probes that find no room: pitch -2 degrees and 3 degrees
    // (0x222) beside the direct line.
    auto far = [&] {
      mPitch16 = static_cast<int16_t>(-2 * kDegree16);
      yawGoal = static_cast<float>(static_cast<int16_t>(direction + 0x222));
      mBossDistance = d + 400.0f;
      mChosenProbe = kNoProbe;
    };
    if (d >= 600.0f) {
      far();
    } else {
      mPitch16 = 0;
      mBossDistance = d * kGoldenWide < 600.0f ? 600.0f : d * kGoldenWide;
      float sums[2] = {0.0f, 0.0f};
      for (int i = 0; i < 10; ++i) {
        const auto yaw = static_cast<int16_t>(direction + kOffsets[i]);
        const FVECTOR end = BossCameraBehind(look, yaw, 10000.0f);
        FVECTOR hit;
        float free = Line(look, end, kWallMask, &hit) ? Vu0Distance(&look, &hit) : 10000.0f;
        // Room beyond the wanted distance doesn't count. With 600 wanted, a free 10000 adds 600,
        // so one long gap can't outweigh a side that is open throughout.
        if (free > mBossDistance) free = mBossDistance;
        mWorkArea[i] = free;
        sums[i & 1] += free;
      }
      const int side = sums[0] >= sums[1] ? 0 : 1;
      mChosenProbe = kNoProbe;
      for (int i = side; i < 10; i += 2) {
        // The first probe that passes wins, even if a later one has more room. With 600 wanted,
        // the 10-degree probe needs more than 480 free.
        if (mWorkArea[i] > mBossDistance * kFactors[i]) {
          mChosenProbe = i;
          break;
        }
      }
      if (mChosenProbe == kNoProbe) {
        far();
      } else {
        yawGoal = static_cast<float>(static_cast<int16_t>(direction + kOffsets[mChosenProbe]));
        mBossDistance *= kFactors[mChosenProbe];
      }
    }
  } else {
    const float factor = mChosenProbe >= 0 && mChosenProbe < kNoProbe ? kFactors[mChosenProbe] : 0.8f;
    const float distance = d * kGoldenWide * factor;
    mBossDistance = distance < 550.0f ? 550.0f : distance;
  }
  StepYaw(static_cast<int>(yawGoal), 0x222);
  AnglesFrom16();
  CalcEye(&mWantEye, look);
  FVECTOR hit;
  const bool blocked = Line(look, mWantEye, kWallMask, &hit);
  if (blocked) mWantEye = hit;
  mCounterA = blocked && BossCameraDistXZ(mWantEye, look) < 200.0f ? mCounterA + 1.0f : 0.0f;
  if (mCounterA > 30.0f) {
    // Blocked close to the look point too long: the other side, at once.
    mYaw16 = static_cast<int16_t>(mYaw16 + 0x8000);
    // The goal must turn along with the yaw, or StepYaw would start turning back to the blocked
    // side in the next frame.
    yawGoal = mYaw16;
    mCounterA = 0.0f;
    AnglesFrom16();
    CalcEye(&mWantEye, look);
    mEye = mWantEye;
  }
  Finish();
}

// ---- mode 8: the heart ----

void CCameraBoss::UpdateMode8() {
  static FVECTOR look{5000.0f, 200.0f, 2000.0f, 1.0f};
  const FVECTOR head = GetHeadPoint();
  mWantTarget = head;
  // The distance grows as z falls: 400 at z = 4400, and 680 at z = 2400.
  mBossDistance = (4400.0f - head.z) * 0.14f + 400.0f;
  // The look point moves further from x = 5000 than the head does, and more so on the low side:
  // 5200 gives 5225, while 4800 gives 4690. Both formulas meet at 5000, so there is no jump.
  look.x = head.x >= 5000.0f ? 5000.0f + 1.125f * (head.x - 5000.0f) : 5000.0f + 1.55f * (head.x - 5000.0f);
  EmSubGetDirAngle(&head, &look, &mAngles);
  mAngles.x += 15.0f * kDegree;
  if (mAngles.x > 20.0f * kDegree) mAngles.x = 20.0f * kDegree;
  AnglesTo16();
  CalcEye(&mWantEye, mWantTarget);
  WallLift(20.0f);
  SetBlends(0.8f);
  Finish();
}

// ---- mode 11: the room centre ----

void CCameraBoss::UpdateMode11() {
  IActor* boss = Target();
  if (boss == nullptr) return;
  const int code = BossCameraState(boss) != nullptr ? BossCameraState(boss)->GetStateCode() : 0;
  const FVECTOR head = GetHeadPoint();
  const FVECTOR raised{boss->mPos.x, boss->mPos.y + 100.0f, boss->mPos.z, 1.0f};
  const FVECTOR look = BossCameraMix(raised, head, 0.4f);
  mWantTarget = look;
  float distance = Vu0Distance(&head, &look) * kGoldenWide * 1.1f;
  distance = distance < 450.0f ? 450.0f : (distance > 1000.0f ? 1000.0f : distance);
  mBossDistance = distance;
  // mWantEye is still last frame's here. Being closer than 500 starts 120 frames in which the
  // normal follow view below is held off.
  if (BossCameraDistXZ(mWantEye, head) < 500.0f) mCounterA = 120.0f;
  const bool timer = mCounterA > 0.0f;
  if (timer) {
    mCounterA -= 1.0f;
    mBlend[BOSSCAM_TARGET_XZ] = 0.9f;
  }
  const bool wide = code == 29 || code == 37;
  if ((code == 35 || code == 36) && Vu0Distance(&head, &raised) < 300.0f) {
    mBossDistance = 500.0f;
    mWantEye = BossCameraBehind(look, mYaw16, 500.0f);
    mWantEye.y = head.y;
  } else if (IsInView(head, -88, -40) && !wide && !timer) {
    mWantEye = BossCameraBehind(look, mYaw16, distance);
    mWantEye.y = head.y + 700.0f;
  } else {
    const FVECTOR centre{2500.0f, 0.0f, 2500.0f, 1.0f};
    const int direction = UtilCalcRotYToTarget(&centre, &head);
    const auto plus = static_cast<int16_t>(direction + 0x6000);
    const auto minus = static_cast<int16_t>(direction - 0x6000);
    const FVECTOR a = BossCameraBehind(centre, plus, distance);
    const FVECTOR b = BossCameraBehind(centre, minus, distance);
    // Both places lie 135 degrees (0x6000) from the direct line. The one nearer to last frame's
    // wished eye is taken, so mWantEye must not be written before this comparison.
    const int goal = Vu0Distance(&a, &mWantEye) < Vu0Distance(&b, &mWantEye) ? plus : minus;
    // 0xB6 is one degree, so the eye travels round the room centre instead of jumping to the
    // chosen place.
    StepYaw(goal, 0xB6);
    mWantEye = BossCameraBehind(centre, mYaw16, distance);
    mWantEye.y = head.y + 700.0f;
  }
  mFovDegrees = wide ? (mFovDegrees * 1.01f > 70.0f ? 70.0f : mFovDegrees * 1.01f)
                     : (mFovDegrees * 0.98f < 50.0f ? 50.0f : mFovDegrees * 0.98f);
  Sweep(&mWantEye, 100.0f);
  Finish();
}

// ---- mode 13: a high follow view ----

void CCameraBoss::UpdateMode13() {
  mWantTarget = GetHeadPoint();
  mBossDistance = 700.0f;
  // The pitch heads for 30 degrees (5461) in steps of 18 units, about a tenth of a degree. While
  // mAirborne is set it isn't changed here.
  if (mAirborne == 0) StepPitch(5461, 18);
  TurnYawByStick();
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  Finish();
}
