#include "low/CVram.h"

CVram gVram;  // not built yet

void CVram::ResetTransferSlots() {}  // not built yet
