#include "high/CModel.h"

#include "low/KernelStep.h"

void MdlInitPrograms() { KernelStep("MdlInitPrograms"); }  // not built yet
