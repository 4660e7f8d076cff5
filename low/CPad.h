#pragma once
// The pad layer's pad object.

class CPad {
 public:
  // Sets the menu masks, closes and reopens both ports with the given option bits.
  void Init(int mode);
};

extern CPad gPad;
