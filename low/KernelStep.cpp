/*
 * Passes step names to one installed hook, if there is one.
 */
#include "low/KernelStep.h"

#include <cstdio>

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

void KernelStepArg(const char* step, int argument) {
  if (gStepHook == nullptr) return;
  // The text lives on this stack frame, so a hook must copy it to keep it.
  char text[64];
  std::snprintf(text, sizeof text, "%s(%d)", step, argument);
  gStepHook(text, gStepContext);
}
