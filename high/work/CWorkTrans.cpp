#include "high/work/CWorkTrans.h"

#include "high/work/CWorkMove.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

bool CWorkTrans::RequestDraw(CWork* work) {
  if (!KernelAssert(work->mDrawRequest == 0, "false", "high/CWorkTrans", 116)) return false;
  work->mDrawRequest = 1;
  return true;
}

void CWorkTrans::DrawPass() {
  KernelStep("CWorkTrans::DrawPass");
  const auto draw = [](CWork* work) {
    if (work->mDrawRequest == 1) work->Draw();
  };
  for (int list = 0; list < WORK_LIST_FLAT_FIRST; ++list) gWorkMove.Walk(list, draw);
  CView::SetCurrent(gWorkMove.GetView());
  for (int list = WORK_LIST_FLAT_FIRST; list < WORK_LIST_NUM; ++list) gWorkMove.Walk(list, draw);
}
