/*
 * Takes a snapshot of each game heap's block and frame counts and compares two of them, so a test
 * can tell what was left allocated.
 */
#include "rigs/HeapUse.h"

namespace rigs {

HeapUse HeapUse::Now() {
  HeapUse use;
  for (int h = 0; h < GAME_HEAP_COUNT; ++h) {
    const CHeapMgr& heap = GameHeap(h);
    for (int b = 0; b < heap.blockCount; ++b) use.blocks[h] += heap.map[b] != 0 ? 1 : 0;
    // Runs the sanitizer build holds back after their release are free to the game.
    use.blocks[h] -= heap.GetHeldBlocks();
    use.frames[h] = heap.useCount;
  }
  return use;
}

bool HeapUse::NoMoreThan(const HeapUse& other) const {
  for (int h = 0; h < GAME_HEAP_COUNT; ++h) {
    // Each heap is judged alone: blocks freed in one do not make up for blocks gained in another.
    if (blocks[h] > other.blocks[h] || frames[h] > other.frames[h]) return false;
  }
  return true;
}

std::string HeapUse::Text() const {
  std::string text;
  for (int h = 0; h < GAME_HEAP_COUNT; ++h) {
    text += "heap " + std::to_string(h) + ": " + std::to_string(blocks[h]) + " blocks in " + std::to_string(frames[h]) + " frames; ";
  }
  return text;
}

}  // namespace rigs
