/*
 * Takes a popup background through one motion: it opens, waits, closes and then stays undrawn. The
 * layout is built in the first Move and not in Create, so the owner learns of a failure there
 * through the closed byte. A close request is acted on only in the open step.
 */
#include "game/ui/popup/CUIDComnBg.h"

#include "game/ui/UIDCommon.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDComnBg";
constexpr float kOpenFrame = 12.0f;
constexpr float kCloseFrame = 20.0f;
constexpr int kFrontLevel = 4;

enum : uint8_t {
  STEP_SETUP = 0,
  STEP_OPENING = 1,
  STEP_OPEN = 2,
  STEP_CLOSING = 3,
  STEP_END = 4,
};

}  // namespace

CUIDComnBg* CUIDComnBg::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDComnBg* screen = pull.Start<CUIDComnBg>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

void CUIDComnBg::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      mLayout.ResetRoot();
      if (!mLayout.SetModel(mpFile, 1, 0, kBones) || !mLayout.AttachMotion(mpFile, 2, mBones)) {
        // The owner waits for the closed byte: the background ends at once and draws nothing.
        KernelAssert(false, "false", kSource, 184);
        // IsOpened tests for step 2 or more, so it is true here too and an owner waiting for the
        // opening also gets on.
        mStep[0] = STEP_END;
        mClosed = 1;
        return;
      }
      mLayout.PlayMotionIndex(0);
      mLayout.SetFrame(1.0f);
      mLayout.SetFrontLevel(kFrontLevel);
      // A close request made before this set-up is dropped; one made during the opening is kept
      // until the frame is open.
      mCloseRequest = 0;
      mClosed = 0;
      mStep[0] = STEP_OPENING;
      break;
    case STEP_OPENING:
      mLayout.Advance(1.0f);
      if (mLayout.GetFrame() >= kOpenFrame) mStep[0] = STEP_OPEN;
      break;
    case STEP_OPEN:
      if (mCloseRequest == 1) {
        mLayout.SetFrame(kCloseFrame);
        mStep[0] = STEP_CLOSING;
      }
      break;
    case STEP_CLOSING:
      if (mLayout.Advance(1.0f) == MOTION_STATE_END) {
        mStep[0] = STEP_END;
        mClosed = 1;
      }
      break;
    case STEP_END:
      return;
    default:
      KernelAssert(false, "false", kSource, 174);
      break;
  }
  // The switch may have just reached the end, in which case this call no longer poses or draws.
  if (mStep[0] == STEP_END) return;
  mLayout.Pose();
  CWorkTrans::RequestDraw(this);
}

void CUIDComnBg::OnExit() {
  mLayout.Release();
  mBoneFrames.Release();
}
