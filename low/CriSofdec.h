#pragma once
// The movie player wrapper.

class CCriSofdec {
 public:
  // The per-frame service.
  void Tick();
};

extern CCriSofdec gCriSofdec;
