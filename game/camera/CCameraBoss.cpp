/*
 * Runs the boss-fight camera one frame at a time. Update samples the player's state and the view
 * direction, then opens the view, runs the requested mode, or follows the player once the request
 * is released. A mode steps the 16-bit angles, converts them to radians, has CalcEye turn them
 * into a wanted eye, deals with walls, and lets Finish ease the real view toward the result. That
 * order matters, since CalcEye reads the radians and not the stepped angles. The request record is
 * shared with the code that asks for the camera.
 */
#include "game/camera/CCameraBoss.h"

#include <cmath>
#include <cstdlib>

#include "game/world/CActor.h"
#include "game/world/CCollisionScr.h"
#include "game/player/CPlayer.h"
#include "game/camera/CameraWorld.h"
#include "game/enemy/EmSub.h"
#include "game/core/GameServices.h"
#include "game/world/IBossState.h"
#include "game/core/UtilityFunc.h"
#include "low/KernelAssert.h"

uint32_t gCameraHintWord = 0;
IActor* gpCameraFinalBoss = nullptr;
int32_t gCameraFinalPhase = 0;

namespace {

constexpr const char* kSource = "game/CCameraBoss";
constexpr float kHeadHeight = 150.0f;
constexpr float kStartDistance = 400.0f;
constexpr float kStartPitch = 0.0523599f;  // 3 degrees
constexpr int kFiveDegrees = 910;
constexpr int kAssistFrames = 18;
constexpr int kCentringFrames = 15;
constexpr int kOneDegree = 182;
constexpr float kMinEyeAbovePlayer = 20.0f;
constexpr uint32_t kWallMask = 8;
constexpr uint32_t kAirborne = 0x2;
constexpr int kNoDriftAction = 17;

bool KeepsDeadBoss(int room) { return room == 401 || room == 441; }

}  // namespace

float BossCameraDistXZ(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

FVECTOR BossCameraMix(const FVECTOR& a, const FVECTOR& b, float t) {
  return FVECTOR{a.x * t + b.x * (1.0f - t), a.y * t + b.y * (1.0f - t), a.z * t + b.z * (1.0f - t), 1.0f};
}

FVECTOR BossCameraAhead(const FVECTOR& p, int16_t yaw, float length) {
  return FVECTOR{p.x + Vu0SinAngle16(yaw) * length, p.y, p.z + Vu0CosAngle16(yaw) * length, 1.0f};
}

FVECTOR BossCameraBehind(const FVECTOR& look, int16_t yaw, float distance) {
  return BossCameraAhead(look, yaw, -distance);
}

int16_t BossCameraAngle16(float radians) { return static_cast<int16_t>(Vu0FloatToInt(radians * VU0_ANGLE16_PER_RAD)); }

// The cast folds the angle into the short way round before its size is taken: 40000 becomes
// -25536, so the result is 25536. Results lie in 0..0x8000.
int BossCameraTurnSize(int angle) { return std::abs(static_cast<int>(static_cast<int16_t>(angle))); }

IBossState* BossCameraState(IActor* actor) { return actor != nullptr ? GetBossState(actor) : nullptr; }

void CCameraBoss::Init() {
  mWork = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mAngles = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mFovDegrees = 50.0f;
  mLift = 0.0f;
  SetBlends(0.95f);
  mBossDistance = 500.0f;
  mCounterA = mCounterB = 0.0f;
  for (uint8_t& flag : mFlags) flag = 0;
  mPitch16 = mYaw16 = 0;
  mAssistStarted = mAssistFine = 0;
  mAssistFrames = 0.0f;
  mCentring = 0;
  mCentringFrames = 0.0f;
  for (float& w : mWorkArea) w = 0.0f;
  mHighView = 0.0f;
  mChosenProbe = 0;
  mAirborne = 1;
  mState = BOSSCAM_START;
  mSubMode = 0;
  mPrevSubMode = 255;
  // The objects are cleared but the request's mode is not, and a request made before Init loses
  // its actors.
  gBossCameraRequest.object[0] = nullptr;
  gBossCameraRequest.object[1] = nullptr;
}

IActor* CCameraBoss::Target() const { return gBossCameraRequest.object[0]; }

IActor* CCameraBoss::Second() const { return gBossCameraRequest.object[1]; }

// ---- shared blocks ----

FVECTOR CCameraBoss::GetHeadPoint(bool second) const {
  FVECTOR p{0.0f, 0.0f, 0.0f, 1.0f};
  CameraPlayerPos(&p, second);
  return FVECTOR{p.x, p.y + kHeadHeight, p.z, 1.0f};
}

bool CCameraBoss::GetLockOn() {
  CPlayer* player = CameraPlayer();
  return player != nullptr && player->IsLockOnHeld() && player->GetLockOnPos(&mLockOnPos);
}

bool CCameraBoss::IsInView(const FVECTOR& point, int16_t marginX, int16_t marginY) const {
  // mViewYaw was taken at the start of Update, so the point is measured against the view direction
  // the frame began with.
  const auto yaw = static_cast<int16_t>(UtilCalcRotYToTarget(&point, &mEye) - mViewYaw);
  if (std::abs(static_cast<int>(yaw)) > 0x3FFF) return false;
  return Vu0IsOffScreen(&point, marginX, marginY) == 0;
}

void CCameraBoss::CalcEye(FVECTOR* eye, const FVECTOR& look) const {
  // A higher pitch trades floor distance for height: at distance 400 and 3 degrees the eye sits
  // about 399.5 back and 20.9 up.
  const float flat = mBossDistance * std::cos(mAngles.x);
  *eye = FVECTOR{look.x - std::sin(mAngles.y) * flat, look.y + mBossDistance * std::sin(mAngles.x),
                 look.z - std::cos(mAngles.y) * flat, 1.0f};
}

void CCameraBoss::SetBlend(float* factor, float value) const {
  // In the air the factor keeps its earlier value, so the quicker easing of a turn waits until the
  // player lands.
  if (mAirborne == 0) *factor = value;
}

void CCameraBoss::SetBlends(float value) {
  for (float& factor : mBlend) factor = value;
}

void CCameraBoss::Orbit() {
  mBossDistance = 200.0f;
  mYaw16 = static_cast<int16_t>(mYaw16 + 0x37);
  mAssistFrames = 0.0f;
  mCentringFrames = 0.0f;
}

void CCameraBoss::AnglesFrom16() {
  mAngles.x = static_cast<float>(mPitch16) * VU0_RAD_PER_ANGLE16;
  mAngles.y = static_cast<float>(mYaw16) * VU0_RAD_PER_ANGLE16;
}

void CCameraBoss::AnglesTo16() {
  mPitch16 = static_cast<int16_t>(Vu0FloatToInt(mAngles.x * VU0_ANGLE16_PER_RAD));
  mYaw16 = static_cast<int16_t>(Vu0FloatToInt(mAngles.y * VU0_ANGLE16_PER_RAD));
}

void CCameraBoss::StepPitch(int goal, int step) {
  auto rest = static_cast<int16_t>(goal - mPitch16);
  UtilStepAngle(&mPitch16, &rest, static_cast<int16_t>(step));
}

void CCameraBoss::StepYaw(int goal, int step) {
  // The cast picks the shorter way round: from 32000 to -32000 the raw difference is -64000, which
  // wraps to +1536.
  auto rest = static_cast<int16_t>(goal - mYaw16);
  UtilStepAngle(&mYaw16, &rest, static_cast<int16_t>(step));
}

bool CCameraBoss::Line(const FVECTOR& from, const FVECTOR& to, uint32_t mask, FVECTOR* hit, SCollisionPoly* poly) const {
  CCollisionScr* scenery = CameraScenery();
  if (scenery == nullptr) return false;
  SCollisionPoly local{};
  return scenery->CheckLine(&from, &to, hit, poly != nullptr ? poly : &local, mask);
}

void CCameraBoss::Sweep(FVECTOR* point, float radius) const {
  CCollisionScr* scenery = CameraScenery();
  if (scenery == nullptr) return;
  SSphere sphere{*point, radius};
  // The slide starts from mPrevEye, which Update stores just before it runs a mode.
  scenery->SlideSphere(&sphere, &mPrevEye);
  *point = sphere.centre;
  point->w = 1.0f;
}

int16_t CCameraBoss::TurnAssist(int turn, int limit) {
  // Assisted turning and centring exclude each other: this drops a running centring, and StickTurn
  // resets the assist, so the next assisted turn begins with a new swing unless its caller sets
  // mAssistStarted first.
  mCentring = 0;
  mCentringFrames = 0.0f;
  if (mAssistStarted == 0) {
    mAssistStarted = 1;
    mAssistFrames = static_cast<float>(kAssistFrames);
  }
  if (mAssistFrames > 0.0f) {
    // The even swing: the turn divided among the frames left, without the limit.
    const int frames = static_cast<int>(mAssistFrames);
    // Dividing by the frames left keeps the pace even: 1800 units over 18 frames give 100, and the
    // 1700 left over 17 give 100 again. A goal that moves meanwhile is absorbed the same way.
    mAssistFrames -= 1.0f;
    SetBlend(&mBlend[BOSSCAM_EYE_XZ], 0.7f);
    SetBlend(&mBlend[BOSSCAM_EYE_Y], 0.7f);
    SetBlend(&mBlend[BOSSCAM_TARGET_XZ], 0.7f);
    SetBlend(&mBlend[BOSSCAM_TARGET_Y], 0.7f);
    return static_cast<int16_t>(turn / frames);
  }
  int step = 0;
  if (mAssistFine == 0) {
    // Past a quarter turn the step is measured from the half turn: 0x6000 leaves 0x2000 and gives
    // 0x800, the same as a turn of 0x2000. With a limit of 0x16C both end up as 364.
    step = turn > 0x4000 ? static_cast<int16_t>(0x8000 - turn) / 4 : turn / 4;
    // Two thresholds keep the step from flickering: fine steps start below 0x800 and end once the
    // turn exceeds 0x2000.
    if (turn < 0x800) mAssistFine = 1;
  } else {
    step = 18;
    if (turn > 0x2000) mAssistFine = 0;
  }
  return static_cast<int16_t>(step < limit ? step : limit);
}

void CCameraBoss::StickTurn(int16_t* turn, int16_t* step) {
  mAssistStarted = 0;
  mAssistFine = 0;
  mAssistFrames = 0.0f;
  CPlayer* player = CameraPlayer();
  const auto playerYaw =
      static_cast<int16_t>(Vu0FloatToInt((player != nullptr ? player->GetYaw() : 0.0f) * VU0_ANGLE16_PER_RAD));
  if (mCentring == 0 && CameraCentrePressed()) {
    mCentring = 1;
    mCentringFrames = static_cast<float>(kCentringFrames);
  }
  // The rest of the turn is shared among the frames left: 3000 units over 15 frames give a step of
  // 200. Returning from here shuts out the stick and the drift meanwhile.
  if (mCentringFrames > 0.0f) {
    *turn = static_cast<int16_t>(playerYaw - mYaw16);
    *step = static_cast<int16_t>(std::abs(static_cast<int>(*turn)) / static_cast<int>(mCentringFrames));
    SetBlends(0.7f);
    mCentringFrames -= 1.0f;
    return;
  }
  mCentring = 0;
  *turn = 0;
  *step = 0;
  if (CameraStickRight() || CameraStickLeft()) {
    // The stick changes the yaw at once. turn stays 0, so the caller's own stepping adds nothing
    // unless the drift below fills it in.
    mYaw16 = static_cast<int16_t>(mYaw16 + (CameraStickRight() ? kOneDegree : -kOneDegree));
    *step = kOneDegree;
    SetBlend(&mBlend[BOSSCAM_EYE_XZ], 0.7f);
    SetBlend(&mBlend[BOSSCAM_EYE_Y], 0.7f);
    SetBlend(&mBlend[BOSSCAM_TARGET_XZ], 0.7f);
    SetBlend(&mBlend[BOSSCAM_TARGET_Y], 0.7f);
  }
  const FVECTOR* velocity = player != nullptr ? &player->Velocity() : nullptr;
  if (velocity != nullptr && Vu0Length(velocity) > 2.0f && mActionKind != kNoDriftAction) {
    // The camera drifts toward the player's facing while the player runs.
    *turn = static_cast<int16_t>(playerYaw - mYaw16);
    const int a = std::abs(static_cast<int>(*turn));
    // The drift is a 32nd of the turn, at most a degree: 1024 units give 32, and 5824 reach the
    // cap of 182. Past a quarter turn it is measured from the half turn, so 0x7800 leaves 0x800
    // and gives 64.
    int drift = a / 32;
    if (a > 0x4000) {
      const int b = 0x8000 - a;
      // When the player runs within 22.5 degrees of straight at the camera, the view backs off to
      // 800. A caller has to set its own distance before this call, or it would overwrite this
      // one.
      if (b < 0x1000) mBossDistance = 800.0f;
      drift = b / 32;
    }
    *step = static_cast<int16_t>(drift < kOneDegree ? drift : kOneDegree);
  }
}

void CCameraBoss::TurnYawByStick() {
  int16_t turn = 0;
  int16_t step = 0;
  StickTurn(&turn, &step);
  UtilStepAngle(&mYaw16, &turn, step);
}

void CCameraBoss::Finish(bool second) {
  mFov = mFovDegrees * 0.017453292f;
  // The factors are the part kept: with 0.95 an eye 100 away from its goal moves 5 in a frame,
  // with 0.7 it moves 30.
  EmSubBlendVec(&mEye, &mWantEye, mBlend[BOSSCAM_EYE_XZ], mBlend[BOSSCAM_EYE_Y]);
  EmSubBlendVec(&mTarget, &mWantTarget, mBlend[BOSSCAM_TARGET_XZ], mBlend[BOSSCAM_TARGET_Y]);
  FVECTOR player;
  // The least height is applied after the easing, since the eased eye can lag below it even when
  // the wanted eye does not.
  if (mAirborne == 0 && CameraPlayerPos(&player, second) && mEye.y < player.y + kMinEyeAbovePlayer) {
    mEye.y = player.y + kMinEyeAbovePlayer;
  }
  mEye.w = 1.0f;
  mTarget.w = 1.0f;
  CalcMatrix();
}

// The wanted target has to be set afresh each frame before this call, because the lift is added
// onto it and would otherwise pile up. With a cap of 40, a view that stays blocked reaches it in
// 14 frames.
void CCameraBoss::WallLift(float cap) {
  FVECTOR hit;
  if (Line(mWantTarget, mWantEye, kWallMask, &hit)) {
    mWantEye = hit;
    mLift = mLift + 3.0f > cap ? cap : mLift + 3.0f;
  } else {
    mLift = mLift - 3.0f < 0.0f ? 0.0f : mLift - 3.0f;
  }
  mWantTarget.y += mLift;
  mWantEye.y += mLift;
  mWantEye.w = 1.0f;
}

// ---- the frame ----

void CCameraBoss::Start() {
  if (static_cast<int8_t>(gBossCameraRequest.mode) == 4) {
    const float* point = BossCameraMode4Points[3];
    mEye = FVECTOR{point[0], point[1], point[2], 1.0f};
    mTarget = GetHeadPoint();
    mWantEye = mEye;
    mWantTarget = mTarget;
    CalcMatrix();
    return;
  }
  const FVECTOR look = GetHeadPoint();
  FVECTOR face = look;
  if (IActor* target = Target()) face = FVECTOR{target->mPos.x, target->mPos.y + 100.0f, target->mPos.z, 1.0f};
  mBossDistance = kStartDistance;
  // The first eye uses 3 degrees while the stepped pitch starts from 5. mAngles.y is set by itself
  // below, since AnglesFrom16 would replace the 3 degrees.
  mAngles.x = kStartPitch;
  mPitch16 = kFiveDegrees;
  mYaw16 = static_cast<int16_t>(UtilCalcRotYToTarget(&face, &look) + kFiveDegrees);
  mAngles.y = static_cast<float>(mYaw16) * VU0_RAD_PER_ANGLE16;
  FVECTOR eye;
  CalcEye(&eye, look);
  FVECTOR hit;
  if (Line(look, eye, kWallMask, &hit)) eye = hit;
  eye.w = 1.0f;
  mEye = mWantEye = eye;
  mTarget = mWantTarget = look;
  CalcMatrix();
}

void CCameraBoss::ReleaseView() {
  mWantTarget = GetHeadPoint();
  // Set before TurnYawByStick, which may raise it to 800 for this frame.
  mBossDistance = kStartDistance;
  TurnYawByStick();
  if (mAirborne == 0) StepPitch(kFiveDegrees, 18);
  AnglesFrom16();
  CalcEye(&mWantEye, mWantTarget);
  WallLift(40.0f);
  Finish();
}

void CCameraBoss::RunMode(int mode) {
  switch (mode) {
    case 0: break;
    case 1: UpdateMode1(); break;
    case 2: UpdateMode2(); break;
    case 3: UpdateMode3(); break;
    case 4: UpdateMode4(); break;
    case 5: UpdateMode5(); break;
    case 6: UpdateMode6(); break;
    case 7: UpdateMode7(); break;
    case 8: UpdateMode8(); break;
    case 9: UpdateMode9(); break;
    case 10: UpdateMode10(); break;
    case 11: UpdateMode11(); break;
    case 12: UpdateMode12(); break;
    case 13: UpdateMode13(); break;
    case 14: UpdateMode14(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CCameraBoss::Update() {
  BossCameraRequest& request = gBossCameraRequest;
  CPlayer* player = CameraPlayer();
  mAirborne = player != nullptr && (player->GetStateFlags() & kAirborne) != 0 ? 1 : 0;
  mActionKind = player != nullptr ? player->GetActionKind() : 0;
  mViewYaw = UtilCalcRotYToTarget(&mTarget, &mEye);
  switch (mState) {
    case BOSSCAM_START:
      Start();
      mState = BOSSCAM_RUN;
      break;
    case BOSSCAM_RUN: {
      // Objects that ended are forgotten, and the camera lets go when both are gone; in rooms 401
      // and 441 it stays, and stands still while its target is gone.
      for (int i = 0; i < 2; ++i) {
        if (request.object[i] != nullptr && ActorWorkGone(request.object[i])) request.object[i] = nullptr;
      }
      const int mode = static_cast<int8_t>(request.mode);
      if (!KeepsDeadBoss(GetRoomNo())) {
        if (request.object[0] == nullptr && request.object[1] == nullptr) {
          mState = BOSSCAM_RELEASE;
          return;
        }
      } else if (request.object[0] == nullptr && mode != 14) {
        // Mode 14 does not stop here, since it follows gpCameraFinalBoss and not the request's
        // target.
        break;
      }
      // Resetting the factors each frame makes a mode's quicker easing last just for the frame
      // that asked for it.
      SetBlends(0.95f);
      mPrevEye = mEye;
      mPrevTarget = mTarget;
      RunMode(mode);
      break;
    }
    case BOSSCAM_RELEASE:
      ReleaseView();
      // -128 lies outside the modes 0 to 14, so the request no longer names one.
      request.mode = static_cast<uint8_t>(INT8_MIN);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Cleared after the mode has run, so mode 12 still sees the mark in this frame.
  request.changed = 0;
}
