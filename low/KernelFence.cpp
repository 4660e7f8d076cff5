#include "low/KernelFence.h"

// Starts null, so KernelFence waits for nothing until this is set.
KernelFenceWait gKernelFenceWait = nullptr;
