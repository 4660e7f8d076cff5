// The view: projection matrices, camera matrix, view shake and the sphere test; and the
// camera base.
#include "high/work/CView.h"

#include <cmath>

#include "game/core/GameServices.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

constinit SViewScreen gViewScreen = VIEW_SCREEN_STARTUP;

namespace {

CView* sCurrentView = nullptr;

// Shake presets: axis bits (1 vertical, 2 horizontal), amplitude, frames, envelope
// (0 keep, 1 fade out, 2 fade in).
constexpr uint8_t kVibPresets[VIBTYPE_NUM][4] = {
    {1, 20, 5, 0}, {1, 40, 5, 0}, {1, 80, 5, 0}, {2, 20, 5, 0}, {2, 40, 5, 0}, {2, 80, 5, 0},
    {3, 20, 5, 0}, {3, 40, 5, 0}, {3, 80, 5, 0}, {3, 100, 10, 1}, {1, 20, 5, 0}, {1, 20, 5, 0},
    {1, 20, 5, 0}, {1, 20, 5, 0}, {1, 20, 5, 0}, {1, 20, 5, 0},
};

// With an aspect of 1, clip -1 to 1 lands on 2048 - 2047.5 = 0.5 to 4095.5.
constexpr float kHalfArea = 2047.5f;

// The scenes that keep the eye's near plane 8 units further out.
bool UsesWiderNear() {
  // Choices 12 and 20 use the wider distance, and any other choice except -1 does not. With -1 it
  // is used when no demo plays, and in a demo only for missions 5 and 8.
  const int chosen = GetMisSelectResult();
  if (chosen == 12 || chosen == 20) return true;
  if (chosen != -1) return false;
  if (!IsDemoPlaying()) return true;
  const int mission = GetMissionNo();
  return mission == 5 || mission == 8;
}

}  // namespace

// ---- CCamera ----

CCamera::CCamera() {
  Init();
  Vu0UnitMatrix(&mMatrix);
}

CCamera::~CCamera() = default;

void CCamera::Update() {}

// Eye and target coincide here, which gives no look direction, so they must be moved apart before
// CalcMatrix. mMatrix is left as it was.
void CCamera::Init() {
  mUp = FVECTOR{0.0f, 1.0f, 0.0f, 1.0f};
  mFov = VIEW_DEFAULT_FOV;
  mRoll = 0.0f;
  mEye = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

void CCamera::CalcMatrix() { Vu0LookAtRoll(&mMatrix, &mEye, &mTarget, &mUp, mRoll); }

int CCamera::GetYaw() const { return Vu0Atan2Angle16(mTarget.x - mEye.x, mTarget.z - mEye.z); }

// ---- CView ----

CView* CView::GetCurrent() { return sCurrentView; }

void CView::SetCurrent(CView* view) { sCurrentView = view; }

void CView::Init(int mode) {
  KernelStepArg("CView::Init", mode);
  mMode = static_cast<uint8_t>(mode);
  mDepthNear = gViewScreen.depthNear;
  // SetProjection reads both depths, so they are set first. Screen depth then runs from depthNear
  // at the near plane to 0 at the far one.
  mDepthFar = 0.0f;
  SetProjection(VIEW_DEFAULT_FOV, VIEW_DEFAULT_NEAR, gViewScreen.depthNear / 8.0f);
}

void CView::InitCurrent() {
  if (sCurrentView != nullptr) sCurrentView->Init(0);
}

float CView::ScreenHeight() const {
  return static_cast<float>(mMode == 1 ? gViewScreen.height : gViewScreen.displayHeight);
}

// The entries that hold f, and the clip-to-screen scales and depth rows.
void CView::WriteFovEntries() {
  const float w = static_cast<float>(gViewScreen.width);
  const float h = ScreenHeight();
  const float sx = gViewScreen.pixelAspect;
  const float sy = gViewScreen.displayAspect;
  // This makes f * sy * tan(fov / 2) half the height, so mFov is the vertical angle in radians:
  // height 448, sy 1 and 90 degrees give f = 224.
  const float f = h / 2.0f / sy / std::tan(mFov / 2.0f);
  mProjScale = f;

  mViewScreen.m[0][0] = f * sx;
  mViewScreen.m[1][1] = f * sy;
  mScreenClip.m[0][0] = f * sx / (w / 2.0f);
  mScreenClip.m[1][1] = f * sy / (h / 2.0f);
  // Multiplied by the mClipScreen entry below, this gives f * sx again, so going through clip
  // space agrees with mViewScreen.
  mViewClip.m[0][0] = f / (sx * kHalfArea);
  mViewClip.m[1][1] = f / (sy * kHalfArea);
  mClipScreen.m[0][0] = sx * sx * kHalfArea;
  mClipScreen.m[1][1] = sy * sy * kHalfArea;
  mClipScreen.m[2][2] = (mDepthFar - mDepthNear) / 2.0f;
  mClipScreen.m[3][2] = (mDepthFar + mDepthNear) / 2.0f;
}

void CView::SetProjection(float fov, float nearDist, float farDist) {
  if (UsesWiderNear()) nearDist += 8.0f;
  mFov = fov;
  mNear = nearDist;
  mFar = farDist;
  mOffsetX = 2048.0f;
  mOffsetY = 2048.0f;

  const float n = mNear, r = mFar, zn = mDepthNear, zf = mDepthFar;
  // a + b / z is -1 at z = n and 1 at z = r: with n = 1 and r = 3, a is 2 and b is -3.
  const float a = (n + r) / (r - n);
  const float b = -2.0f * n * r / (r - n);

  mScreenClip = FMATRIX{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, a, 1}, {0, 0, b, 0}}};
  mViewScreen = FMATRIX{{{0, 0, 0, 0},
                         {0, 0, 0, 0},
                         {mOffsetX, mOffsetY, (zf * r - n * zn) / (r - n), 1},
                         {0, 0, n * r * (zn - zf) / (r - n), 0}}};
  mViewClip = FMATRIX{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, a, 1}, {0, 0, b, 0}}};
  mClipScreen = FMATRIX{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2048, 2048, 0, 1}}};
  // Must come last, as the assignments above zero the entries it fills.
  WriteFovEntries();
}

// Near, far and depth range stay as they are; mWorldScreen and mWorldClip follow only at the next
// Compose.
void CView::SetFov(float fov) {
  mFov = fov;
  WriteFovEntries();
}

void CView::InitFlat() {
  // Needs the distances and depths stored by an earlier Init or SetProjection. The w of
  // mViewScreen stays 1, so size does not shrink with distance.
  const float n = mNear, r = mFar, zn = mDepthNear, zf = mDepthFar;
  const float sx = gViewScreen.pixelAspect;
  const float sy = gViewScreen.displayAspect;

  // The view z is negated first, then the flat mapping is applied.
  const FMATRIX flip{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
  const FMATRIX flat{{{1, 0, 0, 0},
                      {0, 0.5833333f, 0, 0},
                      {0, 0, (zn - zf) * r * n / (r - n), 0},
                      {2048, 2048, (r * zf - n * zn) / (r - n), 1}}};
  Vu0MulMatrix(&mViewScreen, &flat, &flip);

  mViewClip = FMATRIX{{{1.0f / kHalfArea, 0, 0, 0},
                       {0, 1.0f / kHalfArea, 0, 0},
                       {0, 0, (r + n) / (r - n), 1},
                       {0, 0, -2.0f * r * n / (r - n), 0}}};
  mClipScreen = FMATRIX{{{sx * kHalfArea, 0, 0, 0},
                         {0, sy * kHalfArea, 0, 0},
                         {0, 0, (zf - zn) / 2.0f, 0},
                         {2048, 2048, (zf + zn) / 2.0f, 1}}};
}

void CView::SetViewMatrix(const FMATRIX* worldView) {
  Vu0CopyMatrix(&mWorldView, worldView);
  Vu0InverseMatrix(&mViewWorld, &mWorldView);
  mCameraDir = FVECTOR{-mViewWorld.m[2][0], -mViewWorld.m[2][1], -mViewWorld.m[2][2],
                       mViewWorld.m[2][3]};
  // Without a camera IsVisibleSphere has no angle to test with and returns 1, so SetCamera stores
  // its pointer after this call.
  mpCamera = nullptr;
  Compose();
}

void CView::SetCamera(CCamera* camera) {
  // The matrix is taken as it stands, so CalcMatrix must have run first. The pointer is kept, so
  // the camera must outlive its use here.
  SetViewMatrix(&camera->mMatrix);
  mpCamera = camera;
}

void CView::Compose() {
  Vu0MulMatrix(&mWorldScreen, &mViewScreen, &mWorldView);
  Vu0MulMatrix(&mWorldClip, &mViewClip, &mWorldView);
}

void CView::SetVib(int axes, int amplitude, int frames, int envelope) {
  mVibAxes = static_cast<uint8_t>(axes);
  mVibFrames = static_cast<float>(frames);
  const int16_t amp = static_cast<int16_t>(amplitude);
  switch (envelope) {
    case 0:
      mVibCurrent = amp;
      mVibTarget = amp;
      break;
    case 1:
      mVibCurrent = amp;
      mVibTarget = 0;
      break;
    case 2:
      mVibCurrent = 0;
      mVibTarget = amp;
      break;
    // An unknown envelope keeps the earlier amplitudes, though axes and frames have changed.
    default:
      break;
  }
}

void CView::SetVibType(int type) {
  if (!KernelAssert(static_cast<unsigned>(type) < VIBTYPE_NUM, "type < VIBTYPE_NUM", "high/CView",
                    499)) {
    return;
  }
  const uint8_t* p = kVibPresets[type];
  SetVib(p[0], p[1], p[2], p[3]);
}

void CView::UpdateVib() {
  if (!(mVibFrames > 0.0f)) return;
  const int a = mVibCurrent;
  // Guards the % below; a fade-in starts at 0, so its first frame has no shift.
  if (a != 0) {
    FVECTOR t{0.0f, 0.0f, 0.0f, 0.0f};
    if (mVibAxes & 2) {
      // The 64-bit cast keeps the draw non-negative: amplitude 20 gives 0..19, then -10..9. Each
      // axis in use takes one draw from the shared generator.
      const int64_t r = static_cast<int64_t>(gMtRandom.GetU32()) % a;
      t.x = static_cast<float>(static_cast<int>(r) - a / 2);
    }
    if (mVibAxes & 1) {
      const int64_t r = static_cast<int64_t>(gMtRandom.GetU32()) % a;
      t.y = static_cast<float>(static_cast<int>(r) - a / 2);
    }
    // The shift goes into mWorldView itself, so shifts add up unless the view matrix is set
    // afresh, and mWorldScreen and mWorldClip show it only after Compose.
    Vu0TransMatrix(&mWorldView, &mWorldView, &t);
  }
  // Spreads the remaining change over the remaining frames: 100 to 0 in 10 frames gives 90, then
  // 80, at a rate of 1.
  const float next =
      static_cast<float>(mVibTarget - mVibCurrent) / mVibFrames + static_cast<float>(mVibCurrent);
  int16_t cur = static_cast<int16_t>(Vu0FloatToInt(next));
  // With under one frame left the step overshoots: 10 to 0 in 0.5 frames gives -10.
  if (cur < 0) cur = 0;
  mVibCurrent = cur;
  mVibFrames -= gWorkRate.GetRate(1);
}

void CView::ResetVib() {
  mVibFrames = 0.0f;
  mOffsetX = 2048.0f;
  mOffsetY = 2048.0f;
}

int CView::IsVisibleSphere(float x, float y, float z, float radius) const {
  if (mpCamera == nullptr) return 1;
  const FVECTOR p{x, y, z, 1.0f};
  FVECTOR v;
  Vu0ApplyMatrix(&v, &mWorldView, &p);
  // Drops a sphere wholly behind the eye; mNear and mFar are not tested.
  if (!(v.z > -radius)) return 0;
  // The side planes use sin(fov) as their slope: a wider cone than the projection's.
  const float s = std::sin(mpCamera->mFov);
  // The normals point outwards and are made unit length so that the product is a distance
  // comparable with radius. At 60 degrees s is 0.866: for x = 100, z = 100 the distance is 13.4 /
  // 1.323 = 10.1, so radius 10 is rejected and radius 11 passes.
  const FVECTOR sides[4] = {{1.0f, 0.0f, -s, 0.0f},
                            {-1.0f, 0.0f, -s, 0.0f},
                            {0.0f, -1.0f, -s, 0.0f},
                            {0.0f, 1.0f, -s, 0.0f}};
  for (const FVECTOR& side : sides) {
    FVECTOR n;
    Vu0Normalize(&n, &side);
    if (Vu0InnerProduct(&v, &n) > radius) return 0;
  }
  return 1;
}
