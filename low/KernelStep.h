#pragma once
// Test seam: the steps of the boot, the middleware service and the frame report their names
// as they begin, each from its own first line. An order test installs a hook and sees the
// calls that really happen: a call deleted or moved in a caller is missing or out of place.

using KernelStepHook = void (*)(const char* step, void* context);
// Null removes the hook.
void KernelSetStepHook(KernelStepHook hook, void* context);
// Reports one step to the hook, if one is installed.
void KernelStep(const char* step);
// Reports "step(argument)" (a bucket, a list, a mode); the text is made only while a hook is
// installed.
void KernelStepArg(const char* step, int argument);
