/*
 * Shows one picture with a timed fade-in, hold and fade-out, counted in calls of Move. Move sets
 * up the layout and requests the draw, while Fade changes the alpha and moves mStep[0] on. The
 * last step, STEP_END, is what IsEnd reports to the owner, and no draw is requested from then on.
 */
#include "game/ui/front/CUIDStaffRoll.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStaffRoll";
constexpr int kAlphaStep = 4;
constexpr int kFullBelow = 64;  // alpha 64 and above: drawn without the override
constexpr int kBlend = 1;

enum : uint8_t {
  STEP_SETUP = 0,
  STEP_FADE_IN = 1,
  STEP_HOLD = 2,
  STEP_FADE_OUT = 3,
  STEP_END = 4,
};

}  // namespace

CUIDStaffRoll* CUIDStaffRoll::Create(SLoadOne* file, float holdTime, int tag) {
  CWorkPull pull;
  return pull.Start<CUIDStaffRoll>(UID_WORK_LIST, file, holdTime, tag);
}

void CUIDStaffRoll::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      mLayout.ResetRoot();
      mLayout.CalcRoot();
      mLayout.mDraw.SetTexMode(1);
      if (!mLayout.SetModel(mpFile, 0, 1, 255)) {
        // The staff-roll work polls IsEnd: the picture ends at once, undrawn, and is removed there.
        KernelAssert(false, "false", kSource, 179);
        mStep[0] = STEP_END;
        return;
      }
      mLayout.SetFrontLevel(0);
      mAlpha = kAlphaStep;
      mStep[0] = STEP_FADE_IN;
      // Fade already runs in the set-up frame, so the first alpha drawn is 8, not 4; the 15th call
      // reaches 64 and drops the override.
      Fade();
      break;
    case STEP_FADE_IN:
    case STEP_HOLD:
    case STEP_FADE_OUT:
      Fade();
      break;
    case STEP_END:
      return;
    default:
      KernelAssert(false, "false", kSource, 170);
      break;
  }
  if (mStep[0] != STEP_END) CWorkTrans::RequestDraw(this);
}

void CUIDStaffRoll::Fade() {
  switch (mStep[0]) {
    case STEP_FADE_IN:
      mAlpha = static_cast<uint8_t>(mAlpha + kAlphaStep);
      if (mAlpha < kFullBelow) {
        mLayout.mDraw.SetAlpha(mAlpha, kBlend);
      } else {
        mLayout.mDraw.ResetAlpha();
        mStep[0] = STEP_HOLD;
      }
      break;
    case STEP_HOLD:
      // A negative hold waits here until RequestClose makes it 1. A count of 2 goes 1, 0, -1, so
      // the fade-out starts on the third call.
      if (mHold < 0.0f) break;
      mHold -= 1.0f;
      if (mHold < 0.0f) {
        mHold = 0.0f;
        mAlpha = kFullBelow;
        mLayout.mDraw.SetAlpha(mAlpha, kBlend);
        mStep[0] = STEP_FADE_OUT;
      }
      break;
    case STEP_FADE_OUT:
      // Ending at 4 or below keeps the unsigned alpha from wrapping: 64 falls to 4 in 15 calls and
      // the 16th ends the picture.
      if (mAlpha <= kAlphaStep) {
        mStep[0] = STEP_END;
        break;
      }
      mAlpha = static_cast<uint8_t>(mAlpha - kAlphaStep);
      mLayout.mDraw.SetAlpha(mAlpha, kBlend);
      break;
    default:
      break;
  }
}

void CUIDStaffRoll::Draw() {
  if (!mLayout.IsSet()) return;
  mLayout.Draw();
}

// The picture owns its file, so it is released here; clearing the pointer keeps a second call from
// releasing it again.
void CUIDStaffRoll::OnExit() {
  if (mpFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpFile);
  mpFile = nullptr;
  mLayout.Release();
}
