#pragma once
// The sound engine object.

class MseGrm {
 public:
  void Init();
  void Update();
  void PlaySe(int kind, int number, int pan, int setIndex);
};

extern MseGrm gMseGrm;
