// The texture animation of a drawing object.
#include "game/world/CDrawUV.h"

#include "game/world/CDraw.h"
#include "high/model/CModel.h"

namespace {
constexpr char SOURCE[] = "game/CDrawUV";
}  // namespace

bool CDrawUV::Setup(CModel* model, const char* animation) {
  if (model == nullptr) return false;
  model->SetScrollText(animation);
  const int32_t size = model->CalcScrollWorkSize();
  // A model without entries needs no memory.
  const bool built = size == 0 ? (model->SetupScroll(nullptr), true)
                               : DrawBuildWork(&mHeapFrame, size, SOURCE,
                                               [&](void* work) { return size - model->SetupScroll(work); });
  if (!built) {
    model->ClearScrollText();
    model->mpScrollEntries = nullptr;
    return false;
  }
  mpModel = model;
  mReady = 1;
  return true;
}

void CDrawUV::Update(float rate) {
  if (!mReady) return;
  if (rate >= 0.0f) {
    mpModel->mTimeRate = rate;
  } else {
    mpModel->InitRate();
  }
  mpModel->UpdateScroll();
}

void CDrawUV::Release() {
  // The entries lie in the work given back: the model stops stepping them.
  if (mReady) {
    mpModel->ClearScrollText();
    mpModel->mpScrollEntries = nullptr;
  }
  mReady = 0;
  mHeapFrame.Release();
}
