#include "win32/WinProgramFolder.h"

// not built yet
const char* WinGetProgramFolder() { return ""; }
