#pragma once
// The pad layer's pad object.
#include <cstdint>

class CPad {
 public:
  // Buttons newly pressed on the port this frame (pad bits).
  uint16_t GetTrg(int port);
};

extern CPad gPad;
