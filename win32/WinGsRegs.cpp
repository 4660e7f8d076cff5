/*
 * Keeps one zero-initialized register block; each caller gets the same pointer.
 */
#include "win32/WinGsRegs.h"

namespace {
WinGsRegs gRegs{};
}

WinGsRegs* WinGetGsRegs() { return &gRegs; }
