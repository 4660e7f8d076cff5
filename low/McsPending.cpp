#include "low/Mcs.h"

void McsInit() {}  // not built yet
void McsUpdate() {}  // not built yet
