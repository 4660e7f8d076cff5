#pragma once
// What the game's block heaps hold: the blocks marked used in each and the heap frames holding them.
#include <string>

#include "game/core/GameMemory.h"

namespace rigs {

struct HeapUse {
  int blocks[GAME_HEAP_COUNT] = {};
  int frames[GAME_HEAP_COUNT] = {};

  // The heaps as they are now.
  static HeapUse Now();
  // No heap holds more than in the other.
  bool NoMoreThan(const HeapUse& other) const;
  // No block of any heap is held.
  bool Empty() const { return NoMoreThan(HeapUse{}); }
  std::string Text() const;
};

}  // namespace rigs
