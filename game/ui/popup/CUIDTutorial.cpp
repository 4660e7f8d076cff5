/*
 * Runs one tutorial window as a step machine driven by Move: the panel fades in, the message
 * starts once that fade is complete, a minimum time passes, and a close request then starts the
 * fade out. The owner polls IsReadyToClose, calls RequestClose and waits for IsEnd. Move acts on
 * the request flag alone, so checking readiness first is the owner's part. Once the end step is
 * reached no more draws are requested.
 */
#include "game/ui/popup/CUIDTutorial.h"

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDTutorial";
constexpr int kFrontLevel = 3;
constexpr int kFullAlpha = 64;
constexpr int kAlphaStep = 8;
// Frames of game time the message runs before the window may close.
constexpr float kMinimumFrames = 30.0f;
constexpr int kOpenSound = 16;
constexpr int kCloseSound = 17;
constexpr int kSoundPan = 64;
constexpr int kRivalCharacter = 3;

// IsReadyToClose compares steps with >=, so the numbers must keep the order in which the window
// runs.
enum : uint8_t {
  STEP_SETUP = 0,
  STEP_FADE_IN = 1,
  STEP_MINIMUM = 2,
  STEP_WAIT = 3,
  STEP_FADE_OUT = 4,
  STEP_END = 5,
};

// The rows differ only at tutorials 18 to 20, 24 and 25: tutorial 18 gives 12520 in the first row
// and 12533 in the second.
constexpr int16_t kMessages[2][UID_TUTORIAL_COUNT] = {
    {12500, 12501, 12503, 12504, 12511, 12505, 12502, 12512, 12507, 12513, 12508, 12514, 12517, 12506, 12516, 12509,
     12515, 12532, 12520, 12519, 12518, 12521, 12522, 12523, 12524, 12525, 12526, 12527, 12528, 12529, 12530, 12531},
    {12500, 12501, 12503, 12504, 12511, 12505, 12502, 12512, 12507, 12513, 12508, 12514, 12517, 12506, 12516, 12509,
     12515, 12532, 12533, 12534, 12535, 12521, 12522, 12523, 12536, 12537, 12526, 12527, 12528, 12529, 12530, 12531},
};

}  // namespace

CUIDTutorial* CUIDTutorial::Create(SLoadOne* file, int tutorial) {
  CWorkPull pull;
  return pull.Start<CUIDTutorial>(UID_WORK_LIST, file, tutorial);
}

int CUIDTutorial::GetMessageNo(int tutorial, int characterType) {
  if (tutorial < 0 || tutorial >= UID_TUTORIAL_COUNT) return -1;
  return kMessages[characterType == kRivalCharacter ? 1 : 0][tutorial];
}

// A message the installation lacks counts as shown: the owner reads the press and goes on.
bool CUIDTutorial::IsReadyToClose() const {
  return mStep[0] >= STEP_WAIT && (mMessageMissing != 0 || UidIsMessageShown());
}

void CUIDTutorial::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      mLayout.ResetRoot();
      // A number beyond the message table fails like a missing panel: the window ends at once.
      if (GetMessageNo(mTutorial, 0) < 0 || !mLayout.SetModel(mpFile, 1, 0, 255)) {
        KernelAssert(false, "false", kSource, 384);
        mStep[0] = STEP_END;
        mEnded = 1;
        return;
      }
      mLayout.SetFrontLevel(kFrontLevel);
      mAlpha = 0;
      mLayout.mDraw.SetAlpha(mAlpha, 1);
      // A request made before the first Move is dropped here. One made during the fade in or the
      // minimum time stays set and closes the window as soon as the wait step runs.
      mCloseRequest = 0;
      mEnded = 0;
      UidPlaySe(kOpenSound, kSoundPan);
      mStep[0] = STEP_FADE_IN;
      [[fallthrough]];
    case STEP_FADE_IN:
      if (mAlpha < kFullAlpha) {
        mAlpha += kAlphaStep;
        mLayout.mDraw.SetAlpha(mAlpha, 1);
      }
      if (mAlpha >= kFullAlpha) {
        mLayout.mDraw.ResetAlpha();
        mMessageMissing =
            UidStartMessage(GetMessageNo(mTutorial, gSystemData.GetU8(SYSTEM_DATA_CHARACTER)), "tutorial window") ? 0 : 1;
        mTimer = kMinimumFrames;
        mStep[0] = STEP_MINIMUM;
      }
      break;
    case STEP_MINIMUM:
      mTimer -= gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT);
      // The test is strict: at a rate of 1 the timer reads 0 after 30 calls and the step ends on
      // the 31st.
      if (mTimer < 0.0f) mStep[0] = STEP_WAIT;
      break;
    case STEP_WAIT:
      if (mCloseRequest != 1) break;
      mStep[0] = STEP_FADE_OUT;
      UidCloseMessage();
      UidPlaySe(kCloseSound, kSoundPan);
      mAlpha = kFullAlpha;
      mLayout.mDraw.SetAlpha(mAlpha, 1);
      [[fallthrough]];
    case STEP_FADE_OUT:
      if (mAlpha != 0) {
        // The alpha is an unsigned byte and the end test is for exactly 0, so the full alpha must
        // stay a multiple of the step (64, 56, down to 0 in eight calls); otherwise the
        // subtraction would wrap past 0.
        mAlpha -= kAlphaStep;
        mLayout.mDraw.SetAlpha(mAlpha, 1);
      }
      if (mAlpha == 0) {
        mLayout.mDraw.ResetAlpha();
        mStep[0] = STEP_END;
        mEnded = 1;
      }
      break;
    case STEP_END:
      return;
    default:
      KernelAssert(false, "false", kSource, 377);
      return;
  }
  if (mStep[0] != STEP_END) CWorkTrans::RequestDraw(this);
}
