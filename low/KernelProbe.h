#pragma once
// Timing seam: the frame's costly sections mark where they begin and end, so that a benchmark
// can tell what a frame spends its time on. Without a hook a mark is one load and one branch.
// Sections nest (a work's move may submit a model); the hook sees every begin and its end.

enum KernelProbeSection : int {
  KERNEL_PROBE_MODEL = 0,        // a skinned model's submission: skinning and vertex conversion
  KERNEL_PROBE_STATIC_MODEL,     // a static model's submission
  KERNEL_PROBE_SHADOW,           // a shadow model's submission
  KERNEL_PROBE_COLLISION,        // the collision frame's opening and resolution
  KERNEL_PROBE_EFFECT_SYSTEM,    // the game's effect system update
  KERNEL_PROBE_PARTICLES,        // the particle draw list's flush
  KERNEL_PROBE_LOCK_ON,          // the lock-on candidates' selection
  KERNEL_PROBE_WORK_LIST,        // + n: one pass over work list n (move, post-move, draw, ...)
  KERNEL_PROBE_WORK_LIST_LAST = KERNEL_PROBE_WORK_LIST + 63,
  KERNEL_PROBE_COUNT
};

using KernelProbeHook = void (*)(int section, bool begin, void* context);

// Null removes the hook.
void KernelSetProbeHook(KernelProbeHook hook, void* context);

namespace kernel_probe_detail {
extern KernelProbeHook gHook;
extern void* gContext;
}  // namespace kernel_probe_detail

inline void KernelProbeMark(int section, bool begin) {
  if (kernel_probe_detail::gHook != nullptr) kernel_probe_detail::gHook(section, begin, kernel_probe_detail::gContext);
}

// Marks the section's begin now and its end when the scope closes (when it is marked at all: a
// pass over an empty work list is not).
class KernelProbeScope {
 public:
  explicit KernelProbeScope(int section, bool marked = true) : mSection(marked ? section : -1) {
    if (mSection >= 0) KernelProbeMark(section, true);
  }
  ~KernelProbeScope() {
    if (mSection >= 0) KernelProbeMark(mSection, false);
  }
  KernelProbeScope(const KernelProbeScope&) = delete;
  KernelProbeScope& operator=(const KernelProbeScope&) = delete;

 private:
  int mSection;
};
