#include "low/KernelStep.h"

namespace {

KernelStepHook gStepHook = nullptr;
void* gStepContext = nullptr;

}  // namespace

void KernelSetStepHook(KernelStepHook hook, void* context) {
  gStepHook = hook;
  gStepContext = context;
}

void KernelStep(const char* step) {
  if (gStepHook != nullptr) gStepHook(step, gStepContext);
}
