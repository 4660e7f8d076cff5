/*
 * Owns the emulated main memory and converts both ways between host pointers into it and 28-bit
 * addresses. Lower addresses go on to the graph arena.
 */
#include "low/EngineMemory.h"

#include "low/GraphArena.h"

namespace {
alignas(64) uint8_t gArea[ENGINE_MEMORY_SIZE];
}

uint8_t* EngineMemoryTop() { return gArea; }

uint32_t EngineAddressOf(const void* pointer) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  const uintptr_t top = reinterpret_cast<uintptr_t>(gArea);
  if (p < top || p - top >= ENGINE_MEMORY_SIZE) return 0;
  return ENGINE_MEMORY_BASE + static_cast<uint32_t>(p - top);
}

uint8_t* EngineResolve(uint32_t address, uint32_t bytes) {
  const uint32_t a = address & ENGINE_ADDRESS_MASK;
  // Below the area lie the draw environment's own structures (packet areas, texture entries).
  if (a < ENGINE_MEMORY_BASE) return GraphArenaResolve(a, bytes);
  if (a >= ENGINE_MEMORY_END) return nullptr;
  const uint32_t offset = a - ENGINE_MEMORY_BASE;
  // The check subtracts because offset + bytes could wrap in 32 bits.
  if (bytes > ENGINE_MEMORY_SIZE - offset) return nullptr;
  return gArea + offset;
}
