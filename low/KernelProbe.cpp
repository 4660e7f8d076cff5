/*
 * Stores the single hook and context that KernelProbeMark reads, so installing a hook replaces
 * both.
 */
#include "low/KernelProbe.h"

namespace kernel_probe_detail {
KernelProbeHook gHook = nullptr;
void* gContext = nullptr;
}  // namespace kernel_probe_detail

void KernelSetProbeHook(KernelProbeHook hook, void* context) {
  kernel_probe_detail::gHook = hook;
  kernel_probe_detail::gContext = context;
}
