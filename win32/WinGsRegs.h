#pragma once
// The emulated display register block.

struct WinGsRegs;

WinGsRegs* WinGetGsRegs();
