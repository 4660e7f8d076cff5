#pragma once
// A camera and the current view for the drawing tests: the camera at the eye looks at the target
// with the start-up projection; the view before is restored afterwards.
#include "high/work/CView.h"

namespace rigs {

class TestView {
 public:
  explicit TestView(FVECTOR eye = FVECTOR{0.0f, 0.0f, -100.0f, 1.0f}, FVECTOR target = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f})
      : previous_(CView::GetCurrent()) {
    camera.Init();
    camera.mEye = eye;
    camera.mTarget = target;
    camera.CalcMatrix();
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
  }
  ~TestView() { CView::SetCurrent(previous_); }
  TestView(const TestView&) = delete;
  TestView& operator=(const TestView&) = delete;

  CCamera camera;
  CView view;

 private:
  CView* previous_;
};

}  // namespace rigs
