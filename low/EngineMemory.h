#pragma once
// The emulated main memory: the one static area from which the game takes all of its
// dynamic memory. The console form keeps addresses into it in 32-bit words (DMA queue
// entries carry a type in their top four bits), so every byte here also has a 28-bit
// emulated address: ENGINE_MEMORY_BASE + its offset. Address 0 never names data.
#include <cstdint>

// The console's 0x15F8000 bytes and 0x2B0000 more for the game's doubled small-work heap.
constexpr uint32_t ENGINE_MEMORY_SIZE = 0x18A8000;  // 25,853,952 bytes
constexpr uint32_t ENGINE_MEMORY_BASE = 0x00100000;
constexpr uint32_t ENGINE_MEMORY_END = ENGINE_MEMORY_BASE + ENGINE_MEMORY_SIZE;
constexpr uint32_t ENGINE_ADDRESS_MASK = 0x0FFFFFFF;

// First byte of the area (64-byte aligned).
uint8_t* EngineMemoryTop();

// The emulated address of a byte of the area; 0 for anything outside it.
uint32_t EngineAddressOf(const void* pointer);

// The bytes [address, address + bytes) of the area (type bits ignored); null when any of
// them lies outside it. Addresses below ENGINE_MEMORY_BASE name the draw environment's own
// area (low/GraphArena.h) and resolve there.
uint8_t* EngineResolve(uint32_t address, uint32_t bytes);
