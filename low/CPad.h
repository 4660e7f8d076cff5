#pragma once
// The pad layer's pad object.
#include <cstdint>

class CPad {
 public:
  // Sets the menu masks, closes and reopens both ports with the given option bits.
  void Init(int mode);
  // Buttons newly pressed on the port this frame (pad bits).
  uint16_t GetTrg(int port);
};

extern CPad gPad;
