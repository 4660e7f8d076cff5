#pragma once
// Builds a save image ("save0.sav") holding the game's save: the slot file (header 308,
// ten slots of 56-byte headers and 1,800-byte data, each block with its {flag, checksum}
// trailer) and the four icon files, all present.
#include <cstdint>
#include <vector>

#include "low/CMcAppli.h"

namespace formats {

class SaveImageWriter {
 public:
  static constexpr int kHeaderSize = MC_APPLI_HEADER_SIZE;
  static constexpr int kSlotHeaderSize = MC_APPLI_SLOT_HEADER_SIZE;
  static constexpr int kSlotDataSize = MC_APPLI_SLOT_DATA_SIZE;
  static constexpr int kSlots = MC_APPLI_SLOTS;
  // Every block is followed by its {flag, checksum} trailer.
  static constexpr int kTrailerSize = 4;

  SaveImageWriter();

  // The header block (up to 308 bytes) with its written flag 1.
  void SetHeader(const std::vector<uint8_t>& bytes);
  // A used slot: its header (state 1) and its data (written flag 1).
  void SetSlot(int slot, const std::vector<uint8_t>& header, const std::vector<uint8_t>& data);
  // Flips a byte after sealing, so that the block's checksum fails.
  void DamageHeader() { damageHeader_ = true; }
  void DamageSlotHeader(int slot) { damagedSlotHeaders_.push_back(slot); }
  void DamageSlotData(int slot) { damagedSlotData_.push_back(slot); }

  std::vector<uint8_t> Build() const;

  // The checksum rule, written out independently of the library: little-endian 16-bit
  // words of the block and its trailer, carries folded, complemented.
  static uint16_t Checksum(const uint8_t* block, int sizeWithTrailer);

 private:
  std::vector<uint8_t> header_;
  std::vector<std::vector<uint8_t>> slotHeaders_;
  std::vector<std::vector<uint8_t>> slotData_;
  bool damageHeader_ = false;
  std::vector<int> damagedSlotHeaders_;
  std::vector<int> damagedSlotData_;
};

}  // namespace formats
