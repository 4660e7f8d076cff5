// The model clip.
#include "high/demo/CModelClip.h"

#include <algorithm>
#include <cmath>

#include "high/demo/CDemo.h"
#include "high/demo/CDemoModelWork.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"

namespace {

constexpr char SOURCE[] = "high/CModelClip";

// Degrees to a 16-bit turn, and the turn's units to radians (2 pi / 65536).
constexpr float kUnitsPerDegree = 182.04445f;
constexpr float kRadiansPerUnit = 0.00009587381f;

}  // namespace

int16_t CModelClip::AngleToUnits(float degrees) {
  // A value that is not finite turns nothing; any other is first taken within one turn (exactly),
  // so that the product fits the int range.
  if (!std::isfinite(degrees)) return 0;
  const float turn = std::fmod(degrees, 360.0f);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(turn * kUnitsPerDegree)));
}

float CModelClip::QuantiseAngle(float degrees) { return AngleToUnits(degrees) * kRadiansPerUnit; }

bool CModelClip::Start() {
  // A model needs its file and its textures, and a work to show it.
  if (!KernelAssert(mpModel != nullptr && mpTexture != nullptr, "false", SOURCE, __LINE__)) return false;
  if (mCreated == 0) {
    for (int i = 0; i < mTexPaintNum; ++i) {
      const STexPaint& paint = mTexPaint[i];
      Tim2FillColor(mpTexture, mTextureSize, paint.alphaOn, paint.color, paint.texture == 255 ? -1 : paint.texture);
    }
    mTexMode = 0;
    mClutMode = 0;
    mpModelWork = CDemoModelWork::Create(this, mpModel, mModelSize, mpTexture, mTextureSize);
    mWork = CWorkRef::Of(mpModelWork);
    mCreated = 1;
  }
  CDemoModelWork* work = mpModelWork;
  if (!KernelAssert(work != nullptr, "false", SOURCE, __LINE__)) return false;
  work->mUseCulling = mUseCulling;
  work->mCullingRange = mCullingRange;

  CModel* model = work->GetModel();
  if (mCrushNum == CRUSH_ALL) {
    const int parts = std::min(model->GetPartNum(), MODEL_CLIP_CRUSH_MAX);
    for (int p = 0; p < parts; ++p) model->ResetCrush(p);
  } else {
    for (int i = 0; i < mCrushNum; ++i) model->ResetCrush(mCrush[i].part);
  }

  work->mCnsFollow.flag = mCnsPosOn;
  work->mCnsFollow.track = mCnsPosTrack;
  work->mCnsFollow.bone = mCnsPosBone;
  work->mCnsFollow.offset = 1;
  work->mClearVelocity = 0;
  work->mPos = FVECTOR{mPos[0], mPos[1], mPos[2], 1.0f};
  work->mRot = FVECTOR{mRot[0], mRot[1], mRot[2], 0.0f};
  mMatrixOnce = 0;

  for (int e = 0; e < model->mTextureNum; ++e) {
    model->SetClutFromAlpha(e, 0);
    model->SetClutToAlpha(e, 0);
  }

  CDemo* demo = GetDemo();
  CTrack* motionTrack = demo != nullptr ? demo->FindTrack(TRACK_TYPE_MOTION, mpParent->mNumber) : nullptr;
  mHasMotion = motionTrack != nullptr && motionTrack->CountUsedSlots() != 0 ? 1 : 0;
  mStarted = 0;
  return true;
}
