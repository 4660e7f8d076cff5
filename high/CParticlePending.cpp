#include "high/CParticle.h"

#include "low/KernelStep.h"

void ParticleOtFlush() { KernelStep("ParticleOtFlush"); }  // not built yet
