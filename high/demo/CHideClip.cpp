// The hide clip.
#include "high/demo/CHideClip.h"

#include "high/demo/CDemo.h"
#include "high/demo/CDemoModelWork.h"
#include "high/demo/CModelClip.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Start makes the changes that are needed once, to the parts and the shadow mode, while Update
// advances the hide data and turns the elapsed life into a progress value that drives the colour
// and alpha changes. Both look the model work up afresh through FindWork and keep no pointer,
// since the model clip covering the frame can change while this clip runs. Without a model the
// model's changes are left out and the clip goes on.
constexpr char SOURCE[] = "high/CHideClip";
constexpr uint32_t kRateMask = 0x87;
// The hide file's start frame (f32).
constexpr uint32_t kHideStartFrame = 12;

// Linear mix with the fraction dropped: from 10 to 20 at u 0.25 gives 12.5, stored as 12. The ends
// are exact at u 0 and 1.
uint8_t Blend(uint8_t from, uint8_t to, float u) {
  return static_cast<uint8_t>(static_cast<int>((1.0f - u) * from + u * to));
}

// Packs red into the lowest byte: 1, 2, 3 gives 0x030201.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | g << 8 | b << 16; }

}  // namespace

CDemoModelWork* CHideClip::FindWork() { return CDemoModelWork::FindOnTrack(GetDemo(), mTrackNo); }

bool CHideClip::Start() {
  if (!ScaleUsable()) return false;
  CDemoModelWork* work = FindWork();
  // A missing model is no failure here, because Update searches again each frame.
  if (work == nullptr) return true;
  CModel* model = work->GetModel();
  const bool scm = work->IsScm();
  switch (mHideKind) {
    case HIDE_KIND_ANIME:
      if (mpHide != nullptr) {
        work->mHide.SetHideData(mpHide, mHideSize);
        // The size is checked first, so data shorter than the header starts at frame 0 instead of
        // being read past its end.
        const float start = mHideSize >= HIDE_HEADER_BYTES ? ReadF32LE(mpHide + kHideStartFrame) : 0.0f;
        // The clip's current frame is added to the file's start frame, so a clip entered in its
        // middle picks up at the matching place: clip frame 5 with start frame 10 sets 15.
        work->mHide.SetFrame(ClipFrame(GetDemo()->GetFrame()) + start);
      }
      break;
    case HIDE_KIND_HIDE:
      scm ? model->HideAllPartsScm() : model->HideAllParts();
      break;
    case HIDE_KIND_SHOW:
      scm ? model->ShowAllPartsScm() : model->ShowAllParts();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  // Only a model clip with a shadow takes a mode; HIDE_SHADOW_LEAVE falls to the default and keeps
  // the present one.
  if (work->GetClip()->mpShadow != nullptr) {
    switch (mShadow) {
      case HIDE_SHADOW_NONE: work->mShadowMode = DEMO_SHADOW_NONE; break;
      case HIDE_SHADOW_ALWAYS: work->mShadowMode = DEMO_SHADOW_ALWAYS; break;
      case HIDE_SHADOW_DRAWN: work->mShadowMode = DEMO_SHADOW_DRAWN; break;
      default: break;
    }
  }
  return true;
}

void CHideClip::Update() {
  switch (mHideKind) {
    case HIDE_KIND_ANIME:
      if (mpHide != nullptr) {
        CDemoModelWork* work = FindWork();
        if (work != nullptr && work->mHide.mState == MOTION_STATE_PLAY) {
          // Dividing by the scale slows the data as the clip is stretched: at scale 2 it advances
          // half as far per frame.
          work->mHide.Update(gWorkRate.GetRate(kRateMask) / mScale);
        }
      }
      break;
    case HIDE_KIND_HIDE:
    case HIDE_KIND_SHOW:
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  // These parameters are global, not the model's own: they are written every frame even when no
  // model is found, and the last clip to write them decides.
  if (mShadowParamSet == 1) {
    GraphClampSetValue(&gDemoShadowParam, mShadowDarkness);
    GraphClampSetLevel(&gDemoShadowParam, mShadowSoftness);
    GraphClampSetAmount(&gDemoShadowParam, mShadowSoftRange);
  }
  CDemoModelWork* work = FindWork();
  if (work == nullptr) return;
  // How far the life has come; a life without length shows its end values.
  const float total = mLife * mScale;
  // Start frame 100, life 40 and scale 2 give a total of 80, so frame 120 yields 0.25.
  const float u = total > 0.0f ? (GetDemo()->GetFrame() - mStartFrame) / total : 1.0f;
  ChangeColors(work, u);
  ChangeAlpha(work, u);
}

void CHideClip::ChangeColors(CDemoModelWork* work, float u) {
  if (mColChange == HIDE_CHANGE_NONE) return;
  CModel* model = work->GetModel();
  const int count = model->mTextureNum;
  // A single entry makes first and last equal, so the loop runs once; with HIDE_COLOR_ALL and no
  // textures last is -1 and it does not run.
  const int first = mColChangeTexNo == HIDE_COLOR_ALL ? 0 : mColChangeTexNo;
  const int last = mColChangeTexNo == HIDE_COLOR_ALL ? count - 1 : mColChangeTexNo;
  for (int e = first; e <= last; ++e) {
    switch (mColChange) {
      case HIDE_CHANGE_SET:
        // Setting uses only the start pair, indices 0 and 1, and ignores the progress.
        model->SetClutFromColor(e, Rgb(mColChangeR[0], mColChangeG[0], mColChangeB[0]));
        model->SetClutToColor(e, Rgb(mColChangeR[1], mColChangeG[1], mColChangeB[1]));
        model->SetClutFromAlpha(e, mColChangeF[0]);
        model->SetClutToAlpha(e, mColChangeF[1]);
        break;
      case HIDE_CHANGE_BLEND:
        // Index 0 blends towards 2 for the first colour, and 1 towards 3 for the second; the
        // levels below are paired the same way.
        model->SetClutFromColor(e, Rgb(Blend(mColChangeR[0], mColChangeR[2], u), Blend(mColChangeG[0], mColChangeG[2], u),
                                       Blend(mColChangeB[0], mColChangeB[2], u)));
        model->SetClutToColor(e, Rgb(Blend(mColChangeR[1], mColChangeR[3], u), Blend(mColChangeG[1], mColChangeG[3], u),
                                     Blend(mColChangeB[1], mColChangeB[3], u)));
        model->SetClutFromAlpha(e, Blend(mColChangeF[0], mColChangeF[2], u));
        model->SetClutToAlpha(e, Blend(mColChangeF[1], mColChangeF[3], u));
        break;
      case HIDE_CHANGE_RESET:
        // Only the levels go to 0; the colours set before stay in the model.
        model->SetClutFromAlpha(e, 0);
        model->SetClutToAlpha(e, 0);
        break;
      default:
        break;
    }
  }
}

// Scm models have their own set of alpha calls, so each case chooses by the work's kind.
// HIDE_CHANGE_NONE falls to the default and leaves the alpha untouched.
void CHideClip::ChangeAlpha(CDemoModelWork* work, float u) {
  CModel* model = work->GetModel();
  const bool scm = work->IsScm();
  switch (mAlphaChange) {
    case HIDE_CHANGE_SET:
      scm ? model->SetAlphaScm(mAlphaStart, mAlphaBlendMode) : model->SetAlpha(mAlphaStart, mAlphaBlendMode);
      break;
    case HIDE_CHANGE_BLEND: {
      // From 64 to 0 at u 0.25 this gives 48.
      const int alpha = static_cast<int>((1.0f - u) * mAlphaStart + u * mAlphaEnd);
      scm ? model->SetAlphaScm(alpha, mAlphaBlendMode) : model->SetAlpha(alpha, mAlphaBlendMode);
      break;
    }
    case HIDE_CHANGE_RESET:
      scm ? model->ResetAlphaScm() : model->ResetAlpha();
      break;
    default:
      break;
  }
}
