#pragma once
// The game-facing side of the sound engine.

class MseGrm {
 public:
  void PlaySe(int kind, int number, int pan, int setIndex);
};

extern MseGrm gMseGrm;
