#pragma once
// The item-get sequencer of the game-main scene: the popups of items and help notices.
#include <cstdint>

class CItemGet {
 public:
  // Queues the popup of an item or notice in a form (1 item taken, 3 help notice, 5 announcement).
  void Request(int kind, int form);
  // The game-main scene enters its item-get state.
  void Init();
  // One step per frame; true once everything queued has been shown and released.
  bool Update();
  // Entries waiting for the item-get state.
  bool IsPending() const { return mQueueNum != mReadIndex; }

  uint8_t mQueueNum = 0;   // entries queued
  uint8_t mReadIndex = 0;  // entries shown
};
