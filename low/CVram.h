#pragma once
// The video-memory texture manager.

class CVram {
 public:
  // Frees the per-frame transfer slots of the current half.
  void ResetTransferSlots();
};

extern CVram gVram;
