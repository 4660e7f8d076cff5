#include "high/CMtRandom.h"

CMtRandom gMtRandom;                          // not built yet
uint32_t CMtRandom::GetU32() { return 0; }    // not built yet
