#include "low/CPad.h"

CPad gPad;  // not built yet

void CPad::Init(int) {}  // not built yet
