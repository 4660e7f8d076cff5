#pragma once
// A test's camera on the application's view, that view made current from the test's set-up on.
// At the test's end the view lets go of the camera and the view current before is back, so that no
// later test finds a camera of one that has ended.
#include "game/core/CAppli.h"
#include "high/work/CView.h"
#include "low/Vu0.h"

namespace test {

class AppViewCamera {
 public:
  // The camera at `eye`, looking at `target`.
  void Start(const FVECTOR& eye, const FVECTOR& target) {
    camera_.Init();
    camera_.mEye = eye;
    camera_.mTarget = target;
    camera_.CalcMatrix();
    gAppli.GetView().Init(0);
    gAppli.GetView().SetCamera(&camera_);
    previousView_ = CView::GetCurrent();
    CView::SetCurrent(&gAppli.GetView());
  }

  void End() {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    gAppli.GetView().SetViewMatrix(&identity);
    gAppli.GetView().ForgetCamera(&camera_);
    CView::SetCurrent(previousView_);
  }

 private:
  CCamera camera_;
  CView* previousView_ = nullptr;
};

}  // namespace test
