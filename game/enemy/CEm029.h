#pragma once
// The enemy that stops time.

class CEm029 {
 public:
  // On: a white flash and the models' bright drawing mode; off: restored.
  void SetBrightDraw(int on);
};
