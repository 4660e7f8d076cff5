/*
 * Asks a yes/no question over a one-layout picture, as a step machine in mStep[0] that Move
 * advances. Set-up starts the prompt and the fade-in together, but the prompt is polled only after
 * the fade has ended. The answer goes into mAnswer at once, yet GetResult holds it back until the
 * fade-out has ended and the step is STEP_ANSWERED. A failed set-up jumps straight to that step
 * with mFailed set, which also keeps Draw from touching the layout.
 */
#include "game/ui/front/CUIDSaveBg.h"

#include "game/core/CAppli.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDSaveBg";
constexpr int kQuestion = 12600;
constexpr int kQuestionX = 46;
constexpr int kQuestionY = 56;
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kFadeInFrames = 32;
constexpr int kFadeOutFrames = 16;

enum : uint8_t {
  STEP_SETUP = 0,
  STEP_FADE_IN = 1,
  STEP_ASK = 2,
  STEP_FADE_OUT_START = 3,
  STEP_FADE_OUT = 4,
  // GetResult tests the step against a literal 4, so this must stay the only step above it.
  STEP_ANSWERED = 5,
};

}  // namespace

CUIDSaveBg* CUIDSaveBg::Create(SLoadOne* file) {
  CWorkPull pull;
  return pull.Start<CUIDSaveBg>(UID_WORK_LIST, file);
}

void CUIDSaveBg::DrawQuestion() {
  gMessage.DrawMessage(kQuestion, mX, mY, UID_TEXT_COLOUR, 0, static_cast<int>(UID_DEPTH_TEXT), true);
}

void CUIDSaveBg::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      mLayout.ResetRoot();
      mLayout.CalcRoot();
      mLayout.mDraw.SetTexMode(1);
      if (!mLayout.SetModel(mpFile, 0, 1, 255)) {
        // The owner waits for an answer: the screen answers no at once and draws nothing.
        KernelAssert(false, "false", kSource, 128);
        mFailed = 1;
        mAnswer = UID_SAVE_BG_NO;
        mStep[0] = STEP_ANSWERED;
        return;
      }
      mLayout.SetFrontLevel(0);
      mX = kQuestionX;
      mY = kQuestionY;
      gAppli.StartYesNo(mX, mY, kQuestion);
      gFadeControl.FadeIn(kBlack, kFadeInFrames);
      mStep[0] = STEP_FADE_IN;
      // Falling through draws the question in the set-up frame too, so it is there from the first
      // frame of the fade.
      [[fallthrough]];
    case STEP_FADE_IN:
      DrawQuestion();
      if (gFadeControl.IsEnd() != 0) {
        gFadeControl.SetColor(0, 0);
        mStep[0] = STEP_ASK;
      }
      break;
    case STEP_ASK: {
      DrawQuestion();
      const int answer = gAppli.MoveYesNo();
      if (answer == YESNO_NONE) break;
      if (answer == YESNO_YES) {
        UidPlaySe(UID_SE_DECIDE);
        mAnswer = UID_SAVE_BG_YES;
      } else {
        KernelAssert(answer == YESNO_NO || answer == YESNO_CANCEL, "false", kSource, 183);
        UidPlaySe(UID_SE_CANCEL);
        mAnswer = UID_SAVE_BG_NO;
      }
      mStep[0] = STEP_FADE_OUT_START;
      break;
    }
    case STEP_FADE_OUT_START:
      gFadeControl.FadeOut(kBlack, kFadeOutFrames);
      mStep[0] = STEP_FADE_OUT;
      [[fallthrough]];
    case STEP_FADE_OUT:
      DrawQuestion();
      if (gFadeControl.IsEnd() != 0) mStep[0] = STEP_ANSWERED;
      break;
    // An answered screen keeps asking for its draw, so the picture stays up until the owner
    // removes it; only the question is no longer drawn.
    case STEP_ANSWERED:
      if (mFailed != 0) return;
      break;
    default:
      KernelAssert(false, "false", kSource, 221);
      break;
  }
  CWorkTrans::RequestDraw(this);
}

void CUIDSaveBg::Draw() {
  if (mFailed != 0 || !mLayout.IsSet()) return;
  mLayout.Draw();
}

void CUIDSaveBg::OnExit() { mLayout.Release(); }
