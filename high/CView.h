#pragma once
// The view (camera space to screen space).

class CView {
 public:
  // CView::Init (0) on the current view, when there is one.
  static void InitCurrent();
};
