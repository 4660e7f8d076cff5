#pragma once
// The item-get sequencer of the game-main scene: the popups of items and help notices.

class CItemGet {
 public:
  // Queues the popup of an item or notice in a form (1 item taken, 3 help notice, 5 announcement).
  void Request(int kind, int form);
};
