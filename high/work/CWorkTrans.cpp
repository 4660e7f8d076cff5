/*
 * Draws the works that asked for it, in list order: the 3D lists first, then the flat ones after
 * the current view is switched to the lists' own 2D view. That view is still current when DrawPass
 * returns.
 */
#include "high/work/CWorkTrans.h"

#include "gs/GsSkinQueue.h"
#include "high/work/CWorkMove.h"
#include "low/KernelAssert.h"
#include "low/KernelProbe.h"
#include "low/KernelStep.h"

bool CWorkTrans::RequestDraw(CWork* work) {
  if (!KernelAssert(work->mDrawRequest == 0, "false", "high/CWorkTrans", 116)) return false;
  work->mDrawRequest = 1;
  return true;
}

void CWorkTrans::DrawPass() {
  KernelStep("CWorkTrans::DrawPass");
  const auto draw = [](CWork* work) {
    // The request is left set here; MoveList or ClearDrawRequest clears it.
    if (work->mDrawRequest == 1) work->Draw();
  };
  const auto walk = [&draw](int list) {
    const KernelProbeScope probe(KERNEL_PROBE_WORK_LIST + list, gWorkMove.GetHead(list) != nullptr);
    gWorkMove.Walk(list, draw);
  };
  for (int list = 0; list < WORK_LIST_FLAT_FIRST; ++list) walk(list);
  // The world's models are all drawn: their last skinning goes to the workers while the flat
  // lists draw.
  Gs_SendSkinning();
  CView::SetCurrent(gWorkMove.GetView());
  for (int list = WORK_LIST_FLAT_FIRST; list < WORK_LIST_NUM; ++list) walk(list);
}
