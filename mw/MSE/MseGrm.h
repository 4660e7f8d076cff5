#pragma once
// The sound engine object.

class MseGrm {
 public:
  void Init();
  void Update();
};

extern MseGrm gMseGrm;
