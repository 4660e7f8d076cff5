#include "low/CPad.h"

CPad gPad;  // not built yet

void CPad::Init(int) {}  // not built yet
uint16_t CPad::GetTrg(int) { return 0; }  // not built yet
