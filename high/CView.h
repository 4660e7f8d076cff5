#pragma once
// The view: what the rendering layer reads of it.
#include "low/Vu0.h"

class CView {
 public:
  static CView* GetCurrent();
  const FMATRIX* GetScreenClip() const;  // view to clip, screen-sized
  const FMATRIX* GetWorldView() const;   // the camera matrix
};
