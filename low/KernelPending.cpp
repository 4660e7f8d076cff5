#include "low/Kernel.h"

// not built yet
bool HostLoadAfsFile(const char*, void*) { return true; }
