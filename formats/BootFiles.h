#pragma once
// The data files the game's boot reads: the sound-memory
// map (168), bank 0's sequence table (169) and header (170), its samples (171) and the loading
// picture (2831), and the pack that holds them.
#include <cstdint>
#include <map>
#include <vector>

namespace formats {

// The loading picture: 256 x 128 texels of 8 bits with a 256-colour palette (33,856 bytes).
std::vector<uint8_t> LoadingPicture();

// The boot's files by number; bank 0's area in the memory map is bankArea bytes.
std::map<int, std::vector<uint8_t>> BootFiles(uint32_t bankArea = 0x10000);

// A pack whose entry i is file i: the given files, every other number up to the largest a
// 16-byte filler.
std::vector<uint8_t> DataPack(const std::map<int, std::vector<uint8_t>>& files);

}  // namespace formats
