#pragma once
// The stream audio wrapper.

class CCriAdx {
 public:
  void Init();
  void Update();
};

extern CCriAdx gCriAdx;
