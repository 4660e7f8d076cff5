#include "win32/WinGsRegs.h"

WinGsRegs* WinGetGsRegs() { return nullptr; }  // not built yet
