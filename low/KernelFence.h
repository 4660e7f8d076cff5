#pragma once
// Work running beside the frame on other cores (the skinning of the models drawn so far) reads
// memory the frame owns. Whoever gives such memory back first passes the fence, which waits for
// that work to end. It costs one test while nothing runs beside the frame.

using KernelFenceWait = void (*)();

// Set by the owner of the work beside the frame while any of it may still run, null once it has
// ended. Read and written by the frame's thread only.
extern KernelFenceWait gKernelFenceWait;

inline void KernelFence() {
  if (gKernelFenceWait != nullptr) gKernelFenceWait();
}
