#include "high/CFont.h"

#include "low/KernelStep.h"

CFont gFont;  // not built yet

void CFont::Flush() { KernelStep("CFont::Flush"); }  // not built yet
