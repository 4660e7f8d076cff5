/*
 * Works out where the camera wants to be and moves part of the way there each frame. Update picks
 * the mode, lets CalcFollow or CalcLockOn fill the wanted eye and look-at point, smooths both from
 * last frame's values, turns the eye around the look-at point and sweeps it past walls before it
 * becomes the view. These steps rewrite the same wanted points, so their order matters. Reset
 * takes the wall sweep without the smoothing and leaves the camera standing until the player
 * moves.
 */
#include "game/camera/CCameraPlayer.h"

#include <cmath>

#include "game/world/CCollisionScr.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/camera/CameraWorld.h"
#include "game/world/IActor.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CCameraPlayer";
constexpr float kOneDegree = 0.017453292f;
constexpr float kTenthDegree = 0.0017453292f;
constexpr float kWaitDistance = 1.0f;
constexpr int8_t kHoldFrames = 10;
constexpr float kHoldMoved = 100.0f;
constexpr float kHoldStep = 3.0f;
constexpr float kPostHoldLimit = 15.0f;
constexpr float kWallCut = 80.0f;
constexpr float kOnPlane = 0.001f;
constexpr int kBattleFlags = 1;

// Differences carry w = 0 and sums w = 1, which keeps directions and points apart; CalcLockOn adds
// a zero vector just to get that 1.
FVECTOR Sub(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
FVECTOR Add(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
FVECTOR Scale(const FVECTOR& a, float k) { return FVECTOR{a.x * k, a.y * k, a.z * k, 0.0f}; }
float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FVECTOR Cross(const FVECTOR& a, const FVECTOR& b) {
  return FVECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
FVECTOR Unit(const FVECTOR& a) {
  const float length = std::sqrt(Dot(a, a));
  return length > 0.0f ? Scale(a, 1.0f / length) : a;
}
float Distance(const FVECTOR& a, const FVECTOR& b) {
  const FVECTOR d = Sub(a, b);
  return std::sqrt(Dot(d, d));
}

}  // namespace

void CCameraPlayer::Init() {
  CCamera::Init();
  mMode = PLCAM_FOLLOW;
  mWaiting = 1;
  mpPlayer = CameraPlayer();
  mHeight = PLCAM_HEIGHT;
  mElevation = PLCAM_ELEVATION;
  mDistance = PLCAM_DISTANCE;
  mLockOnDistance = PLCAM_LOCKON_DISTANCE;
  mInitPos[0] = FVECTOR{2500.0f, 200.0f, 2500.0f, 1.0f};
  mInitPosNum = 1;
  mYaw = 0.0f;
  mTurnSpeed = 0.0f;
  mManualTurn = 0;
  mAutoTurn = 0;
  mSmoothing = PLCAM_SMOOTHING;
  mEyeStepLimit = -1.0f;
  mTargetStepLimit = -1.0f;
  mHoldCounter = 0;
  mMoved = 0;
}

void CCameraPlayer::SetConfig(float elevation, float distance, float lockOnDistance) {
  if (elevation >= 0.0f) mElevation = elevation;
  if (distance >= 0.0f) mDistance = distance;
  if (lockOnDistance >= 0.0f) mLockOnDistance = lockOnDistance;
}

void CCameraPlayer::SetInitPositions(const FVECTOR* positions, int8_t count) {
  if (count < 1 || positions == nullptr) return;
  if (!KernelAssert(count <= PLCAM_INITPOS_NUM, "Num <= PLCAM_INITPOS_NUM", kSource, __LINE__)) {
    count = PLCAM_INITPOS_NUM;
  }
  for (int i = 0; i < count; ++i) mInitPos[i] = positions[i];
  mInitPosNum = count;
}

bool CCameraPlayer::PlayerPos(FVECTOR* out) const {
  const IActor* actor = mpPlayer != nullptr ? mpPlayer->GetActor() : nullptr;
  if (actor == nullptr) return false;
  *out = actor->mPos;
  out->w = 1.0f;
  return true;
}

void CCameraPlayer::Reset(float yaw) {
  yaw = Vu0WrapAngle(yaw);
  FVECTOR player{0.0f, 0.0f, 0.0f, 1.0f};
  PlayerPos(&player);
  mWantTarget = FVECTOR{player.x, player.y + mHeight, player.z, 1.0f};
  const float c = std::cos(mElevation);
  // At yaw 0 with the built-in values the eye is wanted 460 * cos(14.5 degrees) = 445 units along
  // +z and 115 above the look-at point.
  mWantEye = FVECTOR{mWantTarget.x + mDistance * c * std::sin(yaw), mWantTarget.y + mDistance * std::sin(mElevation),
                     mWantTarget.z + mDistance * c * std::cos(yaw), 1.0f};
  // The sweep starts from the open point nearest to the wanted eye.
  int nearest = 0;
  for (int i = 1; i < mInitPosNum; ++i) {
    if (Distance(mInitPos[i], mWantEye) < Distance(mInitPos[nearest], mWantEye)) nearest = i;
  }
  // HandleWalls sweeps from mPrevEye, so the start point has to be in place before the call.
  mPrevEye = mInitPos[nearest];
  HandleWalls();
  mPrevEye = mEye = mWantEye;
  mPrevTarget = mTarget = mWantTarget;
  mYaw = yaw;
  CalcMatrix();
  mWaiting = 1;
  mLastPlayerPos = player;
}

// The yaw runs from the look-at point to the eye, opposite to the player's facing, hence the half
// turn.
void CCameraPlayer::ResetBehind(float heading) { Reset(heading + VU0_PI); }

void CCameraPlayer::ResetToward(const FVECTOR* point) {
  FVECTOR player{0.0f, 0.0f, 0.0f, 1.0f};
  PlayerPos(&player);
  Reset(std::atan2(point->x - player.x, point->z - player.z));
}

void CCameraPlayer::ResetTowardOwnEye() {
  const FVECTOR eye = mEye;
  ResetToward(&eye);
}

// The real height difference is dropped: 100 units across the floor give 100 * tan(14.5 degrees) =
// 25.9 up, whatever the heights of the two points.
FVECTOR CCameraPlayer::Raised(const FVECTOR& to, const FVECTOR& from) const {
  FVECTOR d = Sub(to, from);
  d.y = 0.0f;
  d.y = std::sqrt(d.x * d.x + d.z * d.z) * std::tan(mElevation);
  return Unit(d);
}

// Losing the lock doesn't go straight back to following: the lock-on framing is held for ten
// counts first. Out of battle one count goes each frame. In battle none goes until the player is
// more than 100 units from where the hold began; after that, one goes in each frame that finds him
// more than 3 units from the last counted place.
void CCameraPlayer::SelectMode() {
  FVECTOR player;
  if (!PlayerPos(&player)) return;
  const int8_t previous = mMode;
  if (CLockOnTarget::GetLockOnActor() != nullptr && mpPlayer->IsLockOnHeld() &&
      mpPlayer->GetLockOnPos(&mLockOnPos)) {
    mMode = PLCAM_LOCKON;
    mHoldCounter = 0;
  } else {
    mMode = PLCAM_FOLLOW;
  }
  if (previous == PLCAM_LOCKON && mMode == PLCAM_FOLLOW) {
    mHoldCounter = kHoldFrames;
    mMoved = 0;
    mHoldPos = player;
  }
  if (mHoldCounter > 0) {
    // The lock-on framing goes on with the last target position.
    mMode = PLCAM_LOCKON_HOLD;
    const float away = Distance(player, mHoldPos);
    if (away > kHoldMoved) mMoved = 1;
    if (!CameraBattle(kBattleFlags)) {
      --mHoldCounter;
    } else if (mMoved != 0 && away > kHoldStep) {
      --mHoldCounter;
      mHoldPos = player;
    }
  }
  // The counter reaches 0 in a frame that still holds, so this is met a frame later. The limits
  // keep the return to the player from starting with a lurch.
  if (previous == PLCAM_LOCKON_HOLD && mMode == PLCAM_FOLLOW) {
    mEyeStepLimit = kPostHoldLimit;
    mTargetStepLimit = kPostHoldLimit;
  }
}

void CCameraPlayer::CalcFollow(const FVECTOR& player) {
  mWantTarget = FVECTOR{player.x, player.y + mHeight, player.z, 1.0f};
  // Last frame's eye gives the direction, so the camera is drawn along behind and doesn't orbit
  // when the player turns on the spot.
  mDirection = Raised(mEye, mWantTarget);
  mWantEye = Add(mWantTarget, Scale(mDirection, mDistance));
}

// A first eye is set back from the middle between player and target; the look-at point is then
// shifted by how near that eye is to each, and the eye is set again from there. With the two 800
// apart, r is 200 and the eye stands 600 from the look-at point.
void CCameraPlayer::CalcLockOn(const FVECTOR& player) {
  const FVECTOR q{player.x, player.y + mHeight, player.z, 1.0f};
  FVECTOR m = Add(Scale(Add(mLockOnPos, q), 0.5f), FVECTOR{});
  mDirection = Raised(mEye, m);
  const float r = Distance(m, mLockOnPos) * 0.5f;
  mWantEye = Add(m, Scale(mDirection, r + mLockOnDistance));
  const float a = Distance(mWantEye, q);
  const float b = Distance(mWantEye, mLockOnPos);
  // a = 300 and b = 900 give l = 0.25, a look-at point a quarter of the way from player to target.
  // From the first eye, that point halves the angle between the two.
  const float l = a + b > 0.0f ? a / (a + b) : 0.5f;
  m = Add(Scale(mLockOnPos, l), Scale(q, 1.0f - l));
  mDirection = Raised(mWantEye, m);
  mWantEye = Add(m, Scale(mDirection, r + mLockOnDistance));
  mWantTarget = m;
  FitView(q);
}

// Brings the player's head back to the edge of the view when it lies outside. Eye and look-at
// point take the same shift, so the view's direction and the side planes worked out at the top
// stay valid through the loop.
void CCameraPlayer::FitView(const FVECTOR& head) {
  const float s = std::sin(mFov * 0.5f);
  const FVECTOR forward = Unit(Sub(mWantTarget, mWantEye));
  const FVECTOR right = Unit(Cross(FVECTOR{0.0f, 1.0f, 0.0f, 0.0f}, forward));
  const FVECTOR up = Unit(Cross(forward, right));
  auto ray = [&](float x, float y) { return Add(Add(Scale(right, x), Scale(up, y)), forward); };
  const FVECTOR leftTop = ray(-s, s), leftBottom = ray(-s, -s), rightTop = ray(s, s), rightBottom = ray(s, -s);
  const FVECTOR sides[4][2] = {
      {leftTop, leftBottom}, {rightTop, rightBottom}, {leftTop, rightTop}, {leftBottom, rightBottom}};
  for (const auto& side : sides) {
    FVECTOR normal = Cross(side[0], side[1]);
    // Normals face outward, so a positive distance means outside the view.
    if (Dot(normal, forward) > 0.0f) normal = Scale(normal, -1.0f);
    normal = Unit(normal);
    const float dq = Dot(normal, Sub(head, mWantEye));
    const float dl = Dot(normal, Sub(mLockOnPos, mWantEye));
    if (dq <= kOnPlane) continue;
    FVECTOR x;
    if (std::fabs(dl) <= kOnPlane) {
      x = mLockOnPos;
    } else if (dl < -kOnPlane) {
      // dq = 30 and dl = -90 give t = 0.25: the line from head to target crosses the side a
      // quarter of the way along. Moving the camera by head - x puts the head exactly on that
      // side.
      const float t = dq / (dq - dl);
      x = Add(head, Scale(Sub(mLockOnPos, head), t));
    } else {
      continue;  // both outside this side
    }
    const FVECTOR shift = Sub(head, x);
    mWantEye = Add(mWantEye, shift);
    mWantTarget = Add(mWantTarget, shift);
  }
}

void CCameraPlayer::Smooth(FVECTOR* wanted, const FVECTOR& previous, float* limit) const {
  const FVECTOR d = Sub(*wanted, previous);
  const float length = std::sqrt(Dot(d, d));
  // With mSmoothing at 1000, a gap of 100 moves 5 units and a gap of 200 moves 20. A limit of 15
  // cuts gaps over about 173, and the first step that doesn't exceed it switches it off.
  float step = length * length / (2.0f * mSmoothing);
  if (*limit > 0.0f) {
    if (step > *limit) {
      step = *limit;
    } else {
      *limit = -1.0f;
    }
  }
  *wanted = length > 0.0f ? Add(previous, Scale(d, step / length)) : previous;
}

void CCameraPlayer::Turn() {
  if (mAutoTurn == 0) {
    if (CameraStickRight()) {
      mManualTurn = 1;
      mTurnSpeed = kOneDegree;
    } else if (CameraStickLeft()) {
      mManualTurn = -1;
      mTurnSpeed = kOneDegree;
    } else {
      // After release the turn dies away by a tenth of a degree a frame, in about ten frames.
      if (mTurnSpeed > 0.0f) mTurnSpeed -= kTenthDegree;
      if (mTurnSpeed <= 0.0f) mManualTurn = 0;
    }
    if (CameraCentrePressed()) {
      mAutoGoal = Vu0WrapAngle(mpPlayer->GetYaw() + VU0_PI);
      mAutoTurn = 1;
      mManualTurn = 0;
      // A negative speed marks a swing whose direction and speed are still to be worked out.
      mTurnSpeed = -1.0f;
    }
  }
  if (mManualTurn == 0 && mAutoTurn == 0) return;
  const float dist = Distance(mWantEye, mWantTarget);
  const float dx = mWantEye.x - mWantTarget.x;
  const float dz = mWantEye.z - mWantTarget.z;
  const float h = std::sqrt(dx * dx + dz * dz);
  float yaw = std::atan2(dx, dz);
  const float pitch = std::atan2(mWantEye.y - mWantTarget.y, h);
  if (mManualTurn != 0) {
    yaw += static_cast<float>(mManualTurn) * mTurnSpeed;
  } else {
    if (mTurnSpeed < 0.0f) {
      // The swing's first frame: six frames at one speed, or a snap within a degree.
      const float diff = Vu0WrapAngle(mAutoGoal - yaw);
      if (std::fabs(diff) >= kOneDegree) {
        mAutoTurn = diff > 0.0f ? 1 : -1;
      } else {
        yaw = mAutoGoal;
        mAutoTurn = 0;
      }
      // A 90 degree swing goes 15 degrees a frame. The check below lands on the goal exactly once
      // less than one step is left.
      mTurnSpeed = std::fabs(diff) / 6.0f;
    }
    if (mAutoTurn != 0) {
      yaw += static_cast<float>(mAutoTurn) * mTurnSpeed;
      if (std::fabs(Vu0WrapAngle(mAutoGoal - yaw)) < mTurnSpeed) {
        yaw = mAutoGoal;
        mAutoTurn = 0;
      }
    }
  }
  mYaw = yaw;
  mWantEye = FVECTOR{mWantTarget.x + std::sin(yaw) * h, mWantTarget.y + std::sin(pitch) * dist,
                     mWantTarget.z + std::cos(yaw) * h, mWantTarget.w};
}

void CCameraPlayer::HandleWalls() {
  CCollisionScr* scenery = CameraScenery();
  if (scenery != nullptr) {
    const int grid = scenery->GetGrid();
    // The sweep needs grid 1; the grid found on entry is put back afterwards for other users of
    // the collision.
    scenery->SetGrid(1);
    const FVECTOR wanted = mWantEye;
    SSphere sphere{mWantEye, PLCAM_WALL_RADIUS};
    scenery->SlideSphere(&sphere, &mPrevEye);
    mWantEye = sphere.centre;
    if (Distance(mWantEye, wanted) > kWallCut) scenery->CheckCameraLine(&mWantEye, &mWantTarget, PLCAM_WALL_RADIUS);
    scenery->SetGrid(grid);
  }
  mWantEye.w = 1.0f;
}

void CCameraPlayer::Update() {
  FVECTOR player;
  if (!PlayerPos(&player)) return;
  if (mWaiting == 1) {
    // Measured from frame to frame, so a drift slower than 1 unit a frame doesn't start the
    // camera.
    if (Distance(mLastPlayerPos, player) >= kWaitDistance) mWaiting = 0;
    mLastPlayerPos = player;
    return;
  }
  mPrevEye = mEye;
  mPrevTarget = mTarget;
  SelectMode();
  if (mMode == PLCAM_FOLLOW) {
    CalcFollow(player);
  } else {
    CalcLockOn(player);
  }
  Smooth(&mWantEye, mPrevEye, &mEyeStepLimit);
  Smooth(&mWantTarget, mPrevTarget, &mTargetStepLimit);
  // Turning after the smoothing takes effect at once, and since CalcFollow starts from the eye,
  // the new side is kept on later frames.
  Turn();
  HandleWalls();
  mEye = mWantEye;
  mTarget = mWantTarget;
  CalcMatrix();
}
