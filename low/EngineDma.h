#pragma once
// The emulated DMA channels.

// Serves the enabled channels once (once per frame from the platform frame).
void DmaUpdate();
