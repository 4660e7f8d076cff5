#pragma once
// The emulated display register block.
#include <cstdint>

struct WinGsRegs {
  uint64_t pmode;
  uint64_t smode2;
  uint64_t dispfb1;
  uint64_t display1;
  uint64_t dispfb2;
  uint64_t display2;
  uint64_t bgcolor;
  uint32_t control[2];  // the display control words
  uint32_t status;      // bit 13: the current field
  uint64_t imr;
};

WinGsRegs* WinGetGsRegs();
