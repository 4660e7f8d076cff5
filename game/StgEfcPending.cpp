#include "game/StgEfc.h"

int StgEfcCreateAll(const void*, uint32_t) { return 0; }  // not built yet
bool StgEfcInitTexture() { return true; }  // not built yet
void StgEfcResetTexture() {}  // not built yet
void StgEfcReleaseTexture() {}  // not built yet
