/*
 * Runs the style page for a character with a single style, so there is no cursor and nothing to
 * equip or write back. Move() builds six layouts on its first run, then lets the list or the
 * details read the pad and choose the wanted picture. Afterwards it refreshes the gauge, picture
 * and label and requests the draw. The picture loader, gauge and experience text are shared with
 * the six-style page, and the end is reported in the same way through mChoice and mResult.
 */
#include "game/core/CLoadCtrl.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayer.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStyleSelectV";
constexpr int kFrontLevel[CUIDStyleSelectV::kLayouts] = {30, 15, 14, 18, 5, 13};
// Also the order of the file's entries: layout i takes model 2 * i and texture 2 * i + 1, so
// LAYOUT_ROW uses 6 and 7.
enum { LAYOUT_BACK, LAYOUT_PAGES, LAYOUT_DETAIL_GAUGE, LAYOUT_ROW, LAYOUT_GAUGE, LAYOUT_LABEL };
enum : uint8_t { VIEW_LIST, VIEW_DETAILS, VIEW_LEAVING = 3 };
// The character's one style.
constexpr int kStyle = 2;
constexpr int kListPicture = 6501;
// One picture for each level page, 0 to 2.
constexpr int kPagePicture[3] = {6502, 6503, 6504};
constexpr int kListGuide = 12558;
constexpr int kDetailGuide = 12552;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;

bool Idle(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// The level label fades in with the style picture: the picture's alpha, then none.
void FadeWithPicture(CModel* label, int32_t alpha) {
  if (alpha <= 127) {
    label->SetAlpha(alpha, 1);
  } else {
    label->ResetAlpha();
  }
}

}  // namespace

// Gives null both when the work does not start and when End() reports failure.
CUIDStyleSelectV* CUIDStyleSelectV::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDStyleSelectV* screen = pull.Start<CUIDStyleSelectV>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

void CUIDStyleSelectV::Fail() {
  // Stopped and undrawn: the shop reads the end with "back to the index" and removes the page.
  KernelAssert(false, "false", kSource, 282);
  mFailed = 1;
  mPageResult = 2;
  mChoice = 2;
  mResult = 1;
  mStep[0] = 2;
}

void CUIDStyleSelectV::ShowGauge() { ShowStyleGauge(mLayout[LAYOUT_GAUGE], mFill, mLevel, false); }

void CUIDStyleSelectV::Move() {
  // After a failure nothing below runs, so layouts that were not set up are neither used nor
  // requested for drawing.
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case 0:
      for (int i = 0; i < kLayouts; ++i) {
        CUIDLayout& layout = mLayout[i];
        if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, 0xFF)) {
          Fail();
          return;
        }
        layout.SetFrontLevel(kFrontLevel[i]);
        layout.GetModel()->HideAllParts();
      }
      // The row is shown once here and stays visible in both views, unlike the parts that are
      // refreshed on each frame.
      mLayout[LAYOUT_ROW].GetModel()->ShowAllParts();
      mLevel = mpCustom->GetStyleLevel(kStyle);
      // The level must lie in 0 to 2 before the next lines use it; it later selects the label
      // part, the gauge marks and the last page.
      if (!KernelAssert(mLevel >= 0 && mLevel <= 2, "false", kSource, 659)) mLevel = 0;
      mExp = mpCustom->GetStyleExp(kStyle);
      mNeed = GetStyleNextExp(kStyle, mLevel);
      mFill = StyleGaugeFill(mExp, mNeed);
      mPicture.wanted = kListPicture;
      mStep[0] = 1;
      mStep[1] = VIEW_LIST;
      mStep[2] = 0;
      break;
    case 1:
      switch (mStep[1]) {
        case VIEW_LIST: UpdateList(); break;
        case VIEW_DETAILS: UpdateDetails(); break;
        case VIEW_LEAVING:
          // Two frames pass, then the fade waits until no picture load is under way. The countdown
          // from 16 ends below zero, on its seventeenth frame, and the result is published then.
          if (mStep[2] < 2) {
            ++mStep[2];
          } else if (mStep[2] == 2) {
            if (Idle(mPicture.record)) {
              gFadeControl.FadeOut(0x80000000, 16);
              mExitTimer = 16.0f;
              mStep[2] = 3;
            }
          } else {
            mExitTimer -= 1.0f;
            if (mExitTimer < 0.0f) {
              mStep[0] = 2;
              mStep[1] = VIEW_LIST;
              mChoice = mPageResult;
              mResult = 1;
            }
          }
          break;
        default:
          KernelAssert(false, "false", kSource, 275);
          break;
      }
      break;
    case 2: break;
    default:
      KernelAssert(false, "false", kSource, 536);
      break;
  }
  mLayout[LAYOUT_BACK].GetModel()->ShowAllParts();
  ShowGauge();
  // Comes after the view so that a new wanted picture takes effect in this frame, and before the
  // label, which reads shown and alpha.
  mPicture.Update();
  CModel* label = mLayout[LAYOUT_LABEL].GetModel();
  label->HideAllParts();
  // The page pictures have other numbers, so the label disappears as soon as the details ask for
  // one.
  if (mPicture.shown != 0 && mPicture.loaded == kListPicture) {
    label->ShowPart(mLevel);
    FadeWithPicture(label, mPicture.alpha);
  }
  for (CUIDLayout& layout : mLayout) layout.CalcRoot();
  CWorkTrans::RequestDraw(this);
}

void CUIDStyleSelectV::UpdateList() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  if (UidIsCancel(pressed) || (pressed & (kPadL2 | kPadR2)) != 0) {
    UidPlaySe(UID_SE_CANCEL);
    // Result 2 is cancel, 3 is L2 and 4 is R2, tested in that order when several are pressed.
    mPageResult = UidIsCancel(pressed) ? 2 : (pressed & kPadL2) != 0 ? 3 : 4;
    mStep[1] = VIEW_LEAVING;
    mStep[2] = 0;
  } else if ((pressed & gPadThirdMask) != 0) {
    UidPlaySe(UID_SE_DECIDE);
    // The details open on page 0 with both arrows dark, whatever was left from an earlier visit.
    mPage = 0;
    mArrowTimer[0] = mArrowTimer[1] = 0.0f;
    mLayout[LAYOUT_LABEL].GetModel()->HideAllParts();
    mStep[1] = VIEW_DETAILS;
    mStep[2] = 0;
  }
  mPicture.wanted = kListPicture;
  UidDrawMessage(kListGuide, 50, UidBottomLineY(), 16);
}

// Step 0 handles input and display, step 1 is a single closing frame. The view can be left by
// cancel alone; the shoulder buttons work in the list.
void CUIDStyleSelectV::UpdateDetails() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  CModel* pages = mLayout[LAYOUT_PAGES].GetModel();
  if (mStep[2] == 1) {
    // Left on the frame after the cancel.
    mStep[1] = VIEW_LIST;
    mStep[2] = 0;
    mPicture.wanted = kListPicture;
    return;
  }
  pages->SetPartColor(25, 0x80808080);
  pages->SetPartColor(26, 0x80808080);
  // At level 0 there is one page, so left and right are ignored. Otherwise pages wrap between 0
  // and mLevel: at level 1, right from 1 goes to 0.
  if (mLevel != 0) {
    const int before = mPage;
    if ((pressed & UID_PAD_LEFT) != 0) {
      mPage = mPage <= 0 ? mLevel : mPage - 1;
      mArrowTimer[0] = 30.0f;
      mArrowTimer[1] = 0.0f;
    } else if ((pressed & UID_PAD_RIGHT) != 0) {
      mPage = mPage >= mLevel ? 0 : mPage + 1;
      mArrowTimer[0] = 0.0f;
      mArrowTimer[1] = 30.0f;
    }
    if (mPage != before) UidPlaySe(UID_SE_CURSOR);
  }
  pages->HideAllParts();
  if (mLevel != 0) {
    pages->ShowPart(25);
    pages->ShowPart(26);
    // Parts 27 to 29 mark the page and parts 30 to 32, below, the level: page 1 at level 2 shows
    // 28 and 32.
    pages->ShowPart(27 + mPage);
    for (int a = 0; a < 2; ++a) {
      // The colour is chosen before the timer drops, so a timer of 30 lights the arrow for exactly
      // 30 frames.
      pages->SetPartColor(25 + a, mArrowTimer[a] > 0.0f ? 0xffffffff : 0x80808080);
      if (mArrowTimer[a] > 0.0f) mArrowTimer[a] -= 1.0f;
    }
  }
  pages->ShowPart(30 + mLevel);
  CModel* gauge = mLayout[LAYOUT_DETAIL_GAUGE].GetModel();
  gauge->ShowAllParts();
  // Joint 1 carries the bar, and its x scale is the fill in tenths.
  if (gauge->GetJointNum() > 1) gauge->GetJoints()[1].local.m[0][0] = mFill;
  gauge->SetPartColor(1, 0x80a04080);
  DrawStyleExpText(mExp, mNeed, 145, 92);
  mPicture.wanted = kPagePicture[mPage < 0 || mPage > 2 ? 0 : mPage];
  UidDrawMessage(kDetailGuide, 50, UidBottomLineY(), 16);
  // Checked last, so the parts shown above are hidden again before this frame is drawn. Step 1
  // then returns to the list picture.
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    pages->HideAllParts();
    gauge->HideAllParts();
    mStep[2] = 1;
  }
}

void CUIDStyleSelectV::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  mPicture.Draw();
}

// The layouts are released even if set-up stopped partway through them.
void CUIDStyleSelectV::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPicture.Release();
}
