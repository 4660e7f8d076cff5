#include "low/GraphPacket.h"

void GraphResetOtLists() {}  // not built yet
uint32_t GraphBucketChainAddress() { return 0; }  // not built yet
