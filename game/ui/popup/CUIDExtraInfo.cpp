/*
 * Runs an information screen of two picture layouts and a column of message lines, from fade-in to
 * fade-out. Move advances the phase in Step, then issues the text and its bands itself through
 * DrawLines, and finally requests Draw, which handles the layouts alone. Closing, hiding the
 * picture part and scrolling are asked for by flags that Step looks at only in its open phase.
 * mBusy tells whether a line was still brightening.
 */
#include "game/ui/popup/CUIDExtraInfo.h"

#include "game/ui/UIDCommon.h"
#include "high/screen/CDrawPrim.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDExtraInfo";
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kFadeFrames = 32;
constexpr int kBaseStart = 192;
constexpr int kLineHeight = 12;
constexpr int kLineFull = 128;
constexpr int kLineStep = 8;
constexpr int kPictureAlpha = 64;
constexpr int kPictureStep = 4;
constexpr int kPicturePart = 1;
constexpr uint32_t kBandEdge = 0x80010101u;
constexpr int kSeOpen = 30;
constexpr int kSeClose = 25;
constexpr int kSeScroll = 26;

enum : int32_t {
  STEP_SETUP = 0,
  STEP_FADE_IN = 1,
  STEP_OPEN = 2,
  STEP_CLOSE = 3,
  STEP_FADE_OUT = 4,
  STEP_HIDE = 5,
  STEP_HIDING = 6,
  STEP_SCROLL = 7,
  STEP_SCROLLING = 8,
  STEP_LAST = 9,
  STEP_END = UID_EXTRA_INFO_CLOSED,
};

}  // namespace

CUIDExtraInfo* CUIDExtraInfo::Create(SLoadOne* file) {
  CWorkPull pull;
  return pull.Start<CUIDExtraInfo>(UID_WORK_LIST, file);
}

void CUIDExtraInfo::Move() {
  Step();
  if (mFailed != 0) return;
  mBusy = DrawLines() ? 1 : 0;
  CWorkTrans::RequestDraw(this);
}

void CUIDExtraInfo::Step() {
  switch (mPhase) {
    case STEP_SETUP: {
      mRoot.Reset();
      mRoot.CalcMatrix(0);
      bool ok = true;
      for (int k = 0; k < 2 && ok; ++k) {
        mLayout[k].mDraw.SetTexMode(1);
        // Layout k takes model chunk 2k and texture chunk 2k + 1: 0 and 1, then 2 and 3.
        ok = mLayout[k].SetModel(mpFile, 2 * k, 2 * k + 1, 255);
        if (ok) mLayout[k].SetFrontLevel(k == 0 ? 2 : 1);
      }
      if (!ok) {
        // The owner waits for the end step: the screen is there at once, undrawn.
        KernelAssert(false, "false", kSource, __LINE__);
        mFailed = 1;
        mPhase = STEP_END;
        return;
      }
      gFadeControl.FadeIn(kBlack, kFadeFrames);
      mBase = kBaseStart;
      UidPlaySe(kSeOpen);
      mPhase = STEP_FADE_IN;
      break;
    }
    case STEP_FADE_IN:
      if (gFadeControl.IsEnd() != 0) mPhase = STEP_OPEN;
      break;
    case STEP_OPEN:
      // The order is a priority: closing beats hiding the picture, which beats scrolling. A flag
      // passed over stays set and is served when this phase comes round again.
      if (mCloseRequest != 0) {
        mPhase = STEP_CLOSE;
      } else if (mKeepOpen != 0) {
        mPhase = STEP_HIDE;
      } else if (mNewMessage != 0) {
        mPhase = STEP_SCROLL;
      }
      break;
    case STEP_CLOSE:
      UidPlaySe(kSeClose);
      gFadeControl.FadeOut(kBlack, kFadeFrames);
      mPhase = STEP_FADE_OUT;
      break;
    case STEP_FADE_OUT:
      if (gFadeControl.IsEnd() != 0) mPhase = STEP_LAST;
      break;
    // This phase puts one more call between the end of the fade and the end step.
    case STEP_LAST:
      mPhase = STEP_END;
      break;
    case STEP_END:
      break;
    case STEP_HIDE:
      UidPlaySe(UID_SE_DECIDE);
      mPictureAlpha = kPictureAlpha;
      mPhase = STEP_HIDING;
      break;
    case STEP_HIDING:
      // From 64 in steps of 4 the alpha reaches 0 on the 16th call; the 17th makes it negative and
      // finishes the hiding.
      mPictureAlpha -= kPictureStep;
      if (mPictureAlpha >= 0) {
        mLayout[1].mDraw.SetPartAlpha(kPicturePart, mPictureAlpha, 1);
      } else {
        mPictureAlpha = 0;
        // The alpha override is removed once the fade is over, and hiding the part is what keeps
        // it off the screen from then on.
        mLayout[1].mDraw.ResetPartAlpha(kPicturePart);
        mLayout[1].GetModel()->HidePart(kPicturePart);
        mKeepOpen = 0;
        mMessageReady = 1;
        mPhase = STEP_OPEN;
      }
      break;
    case STEP_SCROLL:
      UidPlaySe(kSeScroll);
      mScroll = kLineHeight;
      mPhase = STEP_SCROLLING;
      break;
    case STEP_SCROLLING:
      // The lines move up by one in each of twelve calls, one line height in all, so a base of 192
      // ends at 180. The flag is cleared only on the last of them.
      --mBase;
      if (mScroll-- == 1) {
        mNewMessage = 0;
        mPhase = STEP_OPEN;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

bool CUIDExtraInfo::DrawLines() {
  bool animating = false;
  int y = mBase;
  for (int i = 0; i < UID_EXTRA_INFO_SLOTS; ++i) {
    mLineY[i] = -1;
    // An empty slot takes no height, so the lines after it close up, and its recorded y stays -1.
    // With the base at 192 the first used line is at 204.
    if (mMessage[i] < 0) continue;
    y += kLineHeight;
    mLineY[i] = y;
    // A line starting at 0 takes 16 calls to reach 128. The call that reaches it still counts as
    // animating, so false comes one call later.
    if (mLineAlpha[i] < kLineFull) {
      mLineAlpha[i] += kLineStep;
      animating = true;
    }
    const int alpha = mLineAlpha[i];
    // The product copies the level into the three low bytes, so 64 gives 0x80404040. The line
    // brightens while the top byte stays 0x80.
    const uint32_t colour = 0x80000000u + static_cast<uint32_t>(alpha) * 0x010101u;
    gMessage.DrawMessage(mMessage[i], UidCentredX(mMessage[i]), y, colour, 0, static_cast<int>(UID_DEPTH_TEXT), false);
    DrawBand(y, alpha);
  }
  return animating;
}

void CUIDExtraInfo::DrawBand(int y, int level) {
  // Boxes take x in a 640-wide layout, which they scale to the drawing width.
  constexpr int width = 640;
  // A fifth is 128: the side boxes cover 0 to 128 and 512 to 640, the middle one the 384 between.
  // The side boxes have mirrored corner colours, and all three share the grey where they meet.
  constexpr int fifth = width / 5;
  const auto g = static_cast<uint32_t>(level & 0xFF);
  const uint32_t grey = 0x80000000u | g << 16 | g << 8 | g;
  const uint32_t left[4] = {kBandEdge, kBandEdge, grey, grey};
  const uint32_t middle[4] = {grey, grey, grey, grey};
  const uint32_t right[4] = {grey, grey, kBandEdge, kBandEdge};
  CDrawPrim::DrawBox(0, y, UID_DEPTH_BOX, fifth, kLineHeight, left, 0);
  CDrawPrim::DrawBox(fifth, y, UID_DEPTH_BOX, 4 * fifth - fifth, kLineHeight, middle, 0);
  CDrawPrim::DrawBox(4 * fifth, y, UID_DEPTH_BOX, width - 4 * fifth, kLineHeight, right, 0);
}

void CUIDExtraInfo::Draw() {
  if (mFailed != 0) return;
  for (CUIDLayout& layout : mLayout) {
    if (layout.IsSet()) layout.Draw(&mRoot.mMatrix);
  }
}

void CUIDExtraInfo::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
}
