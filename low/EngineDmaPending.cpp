#include "low/EngineDma.h"

void DmaUpdate() {}  // not built yet
