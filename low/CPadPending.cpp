#include "low/CPad.h"

CPad gPad;

// not built yet
uint16_t CPad::GetTrg(int) { return 0; }
