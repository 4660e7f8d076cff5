#include "game/ui/popup/CUIDSmorkBg.h"

#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDSmorkBg";
constexpr int kAlpha = 32;
constexpr int kBlendMode = 3;
// Texture window units (1/4096 of the texture) a frame, scaled by the model's time rate.
constexpr int kDriftU = -10;

enum : uint8_t {
  STEP_SETUP = 0,
  STEP_RUN = 1,
  STEP_FAILED = 2,  // the set-up failed: nothing is drawn until the owner removes it
};

}  // namespace

CUIDSmorkBg* CUIDSmorkBg::Create(SLoadOne* file, int16_t frontLevel) {
  CWorkPull pull;
  return pull.Start<CUIDSmorkBg>(UID_WORK_LIST, file, frontLevel);
}

void CUIDSmorkBg::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      mLayout.ResetRoot();
      if (!mLayout.SetModel(mpFile, 0, 1, 255)) {
        KernelAssert(false, "false", kSource, 156);
        mStep[0] = STEP_FAILED;
        return;
      }
      mLayout.SetFrontLevel(mFrontLevel);
      mLayout.GetModel()->SetPartUvOffset(0, 0, 0);
      mLayout.mDraw.SetAlpha(kAlpha, kBlendMode);
      mStep[0] = STEP_RUN;
      break;
    case STEP_RUN:
      mLayout.GetModel()->ScrollPartUv(0, kDriftU, 0);
      CWorkTrans::RequestDraw(this);
      break;
    case STEP_FAILED:
      break;
    default:
      KernelAssert(false, "false", kSource, 148);
      break;
  }
}
