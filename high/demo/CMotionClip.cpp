// The motion clip.
#include "high/demo/CMotionClip.h"

#include <algorithm>

#include "high/demo/CDemo.h"
#include "high/demo/CDemoModelWork.h"
#include "high/model/CModel.h"
#include "high/work/CWorkRate.h"
#include "game/core/GameMemory.h"
#include "low/KernelAssert.h"

namespace {

// Applies a motion clip's settings to the model work found on its Model track, a work this clip
// looks up but does not own. Start loads the motion, the cloth parameters and the other settings
// into the work; Update then advances motion, crush and texture scroll by the work rate. Both
// search for the work afresh, because a different model clip may cover the current frame by then.
// The texture scroll memory belongs to the clip and goes back in End.
constexpr char SOURCE[] = "high/CMotionClip";
constexpr uint32_t kRateMask = 0x87;

// The crush parameters a motion clip starts crushes with: the default block with its last two
// words (the joint word and the options) replaced by the entry's preset and flags.
SMdlCrushParam CrushParam(int16_t preset, uint32_t flags) {
  SMdlCrushParam param{};
  param.delayMin = 0.0f;
  param.delayMax = 100.0f;
  param.lifeMin = 100.0f;
  param.lifeMax = 200.0f;
  param.blinkStart = 100.0f;
  param.blinkPeriod = 5.0f;
  param.unused0 = 200.0f;
  param.spin = 0.2f;
  param.scaleXz = 0.0f;
  param.scaleY = 2.0f;
  param.gravity = 0.3f;
  param.speed = 0.5f;
  param.groupSize = 5;
  param.unused1 = 0;
  param.joint = preset;
  param.options = flags;
  return param;
}

// Crushes act on at most the first 16 parts.
int CrushPartLimit(const CModel* model) { return std::min(model->GetPartNum(), MODEL_CLIP_CRUSH_MAX); }

}  // namespace

// ---- texture scroll ----

bool CDemoTexScroll::Setup(CModel* model, const char* text) {
  // A scroll left from an earlier start is freed first. The text is set before the size is asked
  // for, since the model works out the size with that text.
  Release();
  model->SetScrollText(text);
  const int32_t size = model->CalcScrollWorkSize();
  if (size <= 0) return false;
  void* memory = MemAlloc(&mFrame, static_cast<unsigned>(size), -1);
  if (memory == nullptr) {
    model->ClearScrollText();
    return false;
  }
  model->SetupScroll(memory);
  mpModel = model;
  mReady = 1;
  return true;
}

void CDemoTexScroll::Update(float rate) {
  if (mReady == 0) return;
  mpModel->mTimeRate = rate >= 0.0f ? rate : gWorkRate.mRate[0];
  mpModel->UpdateScroll();
}

void CDemoTexScroll::Release() {
  mReady = 0;
  mpModel = nullptr;
  mFrame.Release();
}

// ---- the clip ----

CDemoModelWork* CMotionClip::FindWork() { return CDemoModelWork::FindOnTrack(GetDemo(), mTrackNo); }

bool CMotionClip::Start() {
  if (!ScaleUsable()) return false;
  CDemoModelWork* work = FindWork();
  // No model at the current frame is no failure: the clip still counts as started, with nothing
  // set up.
  if (work == nullptr) return true;
  const float t = GetDemo()->GetFrame();
  CMotion* motion = work->GetMotion();

  if (mpMotion != nullptr) {
    motion->SetMotion(mpMotion, mMotionSize, 0, 0);
    // Clip time is counted from the motion's own start frame: clip frame 10 of a motion that
    // starts at 30 sets frame 40.
    motion->SetFrame(ClipFrame(t) + motion->GetStartFrame());
  }
  if (mpCloth != nullptr) {
    int chains = CCnsChain::GetClothNum(mpCloth);
    if (!KernelAssert(chains <= DEMO_MODEL_CHAIN_MAX, "ClothNum <= 16", SOURCE, __LINE__)) chains = DEMO_MODEL_CHAIN_MAX;
    work->mChainNum = std::max(chains, 0);
    for (int n = 0; n < work->mChainNum; ++n) work->mChain[n].LoadParam(work->mppBone, work->mBoneNum, mpCloth, n);
  }
  if (mResetClt == DEMO_CLOTH_RESET_CLEAR || mResetClt == DEMO_CLOTH_RESET) {
    work->mClothReset = mResetClt;
    work->mClothResetCount = mResetCltLevel;
  }
  motion->CalcMatrix(&work->mWorldMatrix);
  if (mpTexScroll != nullptr) mTexScroll.Setup(work->GetModel(), mpTexScroll);
  // Falling back to the model clip's value undoes an override that an earlier motion clip left on
  // the work.
  work->mUseCulling = mUseCullingOn != 0 ? mUseCulling : work->GetClip()->mUseCulling;
  if (mCrushNum > 0) StartCrush(work);
  if (mUvScroll > 0) {
    work->mUvScrollMode = mUvScroll;
    work->mUvScrollPart = mUvScrollPartsNo;
    work->mUvScrollTex = mUvScrollTexNo;
    work->mUvScrollU = mUvScrollU;
    work->mUvScrollV = mUvScrollV;
  }
  if (mClothModeOn != 0) work->mRebaseOn = mClothMode != 0 ? 1 : 0;
  return true;
}

// Old crushes are reset by the model clip's list and new ones started from this clip's list, so
// the two may name different parts. CRUSH_ALL is tested before each loop because, taken as a plain
// count, 9999 would run far past the 16 entries.
void CMotionClip::StartCrush(CDemoModelWork* work) {
  CModel* model = work->GetModel();
  const CModelClip* modelClip = work->GetClip();
  const int limit = CrushPartLimit(model);
  const bool modelAll = modelClip->mCrushNum == CRUSH_ALL;
  if (modelAll) {
    for (int p = 0; p < limit; ++p) model->ResetCrush(p);
  } else {
    for (int i = 0; i < modelClip->mCrushNum; ++i) model->ResetCrush(modelClip->mCrush[i].part);
  }
  // The marker on either clip crushes every part with entry 0's preset and flags.
  if (modelAll || mCrushNum == CRUSH_ALL) {
    const SMdlCrushParam param = CrushParam(mCrush[0].preset, mCrush[0].flags);
    for (int p = 0; p < limit; ++p) model->StartCrushParam(p, &param);
    return;
  }
  for (int i = 0; i < mCrushNum; ++i) {
    const SMdlCrushParam param = CrushParam(mCrush[i].preset, mCrush[i].flags);
    model->StartCrushParam(mCrush[i].part, &param);
  }
}

// An SCM model has its parts updated up to the limit, whatever their visibility and whatever this
// clip lists. Other kinds skip hidden parts, so a crush there does not advance while its part is
// hidden.
void CMotionClip::UpdateCrush(CDemoModelWork* work) {
  CModel* model = work->GetModel();
  const int limit = CrushPartLimit(model);
  if (work->IsScm()) {
    for (int p = 0; p < limit; ++p) model->UpdateCrush(p);
    return;
  }
  if (mCrushNum == CRUSH_ALL) {
    for (int p = 0; p < limit; ++p) {
      if (model->IsPartVisible(p)) model->UpdateCrush(p);
    }
    return;
  }
  for (int i = 0; i < mCrushNum; ++i) {
    if (model->IsPartVisible(mCrush[i].part)) model->UpdateCrush(mCrush[i].part);
  }
}

void CMotionClip::Update() {
  CDemoModelWork* work = FindWork();
  if (work == nullptr) return;
  if (GetDemo()->mIsStartFrame != 0 && (mResetClt == DEMO_CLOTH_RESET_CLEAR || mResetClt == DEMO_CLOTH_RESET)) {
    work->mClothReset = mResetClt;
    work->mClothResetCount = mResetCltLevel;
  }
  // Dividing by the scale stretches the motion with the clip: at rate 1 and scale 2 each update
  // moves it half a frame.
  const float step = gWorkRate.GetRate(kRateMask) / mScale;
  CMotion* motion = work->GetMotion();
  motion->mMatrixEnable = 1;
  if (mpMotion != nullptr) motion->AdvanceMotion(step);
  if (mCrushNum > 0) UpdateCrush(work);

  // Modes 1 and 2 change the offset flag alone and keep the placement the work already has; mode 3
  // also overwrites it. Mode 0 leaves both as they are.
  switch (mOffsetMode) {
    case 0: break;
    case 1: work->mCnsFollow.offset = 1; break;
    case 2: work->mCnsFollow.offset = 0; break;
    case 3:
      work->mCnsFollow.offset = 1;
      work->mPos = FVECTOR{mPos[0], mPos[1], mPos[2], mPos[3]};
      work->mRot = FVECTOR{mRot[0], mRot[1], mRot[2], mRot[3]};
      break;
    default: KernelAssert(false, "false", SOURCE, __LINE__); break;
  }
  switch (mCnsMode) {
    case 0: break;
    case 1: work->mCnsFollow.flag = 1; break;
    case 2: work->mCnsFollow.flag = 0; break;
    case 3:
      work->mCnsFollow.flag = 1;
      work->mCnsFollow.track = mCnsTrack;
      work->mCnsFollow.bone = mCnsBone;
      break;
    default: KernelAssert(false, "false", SOURCE, __LINE__); break;
  }
  if (mpTexScroll != nullptr) mTexScroll.Update(-1.0f);
}

void CMotionClip::End() {
  if (mpTexScroll != nullptr) mTexScroll.Release();
}

void CMotionClip::Release() {
  // End must come first: it tests mpTexScroll, and with that already cleared the scroll memory
  // would not be freed here.
  End();
  mpTexScroll = nullptr;
  mpMotion = nullptr;
  mpCloth = nullptr;
}
