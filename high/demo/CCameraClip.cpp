// The camera clip.
#include "high/demo/CCameraClip.h"

#include "high/demo/CDemo.h"
#include "high/screen/CFog.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {
// Rates 0, 1, 2 and 7: frame-rate compensation, cutscene speed, stream gate, always 1.
constexpr uint32_t kCutsceneRateMask = 0x87;
}  // namespace

// The clip binds the current view, and the clips go with the cutscene while that view stays.
CCameraClip::~CCameraClip() {
  if (CView* view = CView::GetCurrent()) view->ForgetCamera(&mCameraMotion);
}

void CCameraClip::BindView() {
  mCameraMotion.CalcMatrix();
  CView* view = CView::GetCurrent();
  if (view == nullptr) return;
  view->SetFov(mCameraMotion.mFov);
  view->SetCamera(&mCameraMotion);
}

bool CCameraClip::Start() {
  // A clip without camera data or outside a cutscene has nothing to place the camera by.
  if (!KernelAssert(mpData != nullptr && mDataSize >= CAMERA_MOTION_HEADER_SIZE, "mpData", "high/CCameraClip", 0)) {
    return false;
  }
  const CDemo* demo = GetDemo();
  if (demo == nullptr) return false;

  mCameraMotion.Reset();
  mCameraMotion.SetData(mpData, mDataSize);
  mCameraMotion.SetFrame((demo->mTime + demo->mOffset - mStartFrame) / mScale +
                         CCameraMotion::GetDataStartFrame(mpData));
  BindView();

  gFog.SetDefault();
  if (mFogFlag != 0) {
    gFog.mEnabled = 1;
    gFog.Set(mFogMin, mFogMax, mFogNear, mFogFar, mFogRed, mFogGreen, mFogBlue);
  } else {
    gFog.mEnabled = 0;
  }
  return true;
}

void CCameraClip::Update() {
  const float step = gWorkRate.GetRate(kCutsceneRateMask) / mScale;
  // A camera clip that started later and already ran in this frame is in charge.
  CDemo* demo = GetDemo();
  const CTrack* cameraTrack = demo != nullptr ? demo->FindTrack(TRACK_TYPE_CAMERA, -1) : nullptr;
  if (cameraTrack != nullptr && cameraTrack->mLatestStart > mStartFrame) return;

  mCameraMotion.Step(step);
  BindView();
}

float CCameraClip::GetLength() { return mLength; }
