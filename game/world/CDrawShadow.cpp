// The shadow model of a drawing object.
#include "game/world/CDrawShadow.h"

#include "game/core/CAppli.h"
#include "game/world/CDraw.h"

namespace {
constexpr char SOURCE[] = "game/CDrawShadow";
}  // namespace

// Bind comes first because the work size is asked of the bound shadow. A failed build is turned
// into -1, which makes DrawBuildWork release the frame without the report it gives for leftover
// bytes.
bool CDrawShadow::Setup(CModel* model, void* shadowData) {
  mShadow.Bind(model, shadowData);
  const int32_t size = mShadow.CalcWorkSize();
  if (!DrawBuildWork(&mHeapFrame, size, SOURCE,
                     [&](void* work) { return mShadow.Build(work) ? mShadow.GetUnusedWorkSize(size) : -1; })) {
    return false;
  }
  mReady = 1;
  return true;
}

void CDrawShadow::Draw() {
  if (!mReady) return;
  mShadow.UpdateLight(gAppli.mpLightMgr);
  mShadow.Draw();
}

void CDrawShadow::Release() {
  mReady = 0;
  mHeapFrame.Release();
}
