#include "high/ParticleOt.h"

#include "low/KernelStep.h"

void ParticleOtFlush() { KernelStep("ParticleOtFlush"); }  // not built yet
