/*
 * Collects the blocks of a save and lays them out in a zeroed image. The setters and damage calls
 * only record what is wanted, in any order; Build copies each block to its place, seals it with
 * its trailer and only then applies the damage. Build changes no member, so it can be called again
 * after further edits.
 */
#include "formats/SaveImageWriter.h"

#include <algorithm>

#include "low/LittleEndian.h"
#include "win32/WinMemCard.h"

namespace formats {

SaveImageWriter::SaveImageWriter() : slotHeaders_(kSlots), slotData_(kSlots) {}

void SaveImageWriter::SetHeader(const std::vector<uint8_t>& bytes) { header_ = bytes; }

// The slot must be 0 to kSlots - 1. Build takes a slot with a non-empty header as used, which is
// why an empty one gets a byte here.
void SaveImageWriter::SetSlot(int slot, const std::vector<uint8_t>& header,
                              const std::vector<uint8_t>& data) {
  slotHeaders_[slot] = header;
  slotData_[slot] = data;
  if (slotHeaders_[slot].empty()) slotHeaders_[slot].push_back(1);
  if (slotData_[slot].empty()) slotData_[slot].push_back(0);
}

// Example: the words 0xFFFF and 0x0002 sum to 0x10001, fold to 0x0002 and give 0xFFFD.
uint16_t SaveImageWriter::Checksum(const uint8_t* block, int sizeWithTrailer) {
  uint32_t sum = 0;
  for (int i = 0; i + 1 < sizeWithTrailer; i += 2) {
    sum += static_cast<uint32_t>(block[i] | (block[i + 1] << 8));
  }
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

namespace {
void Seal(uint8_t* block, int size, uint16_t flag) {
  WriteU16LE(block + size, flag);
  // The sum covers the trailer too, so the flag must be in place and the checksum field zero
  // before it is taken.
  WriteU16LE(block + size + 2, 0);
  WriteU16LE(block + size + 2, SaveImageWriter::Checksum(block, size + SaveImageWriter::kTrailerSize));
}

// The slot headers follow the header block, the slot data the slot headers.
constexpr int kSlotHeadersAt = SaveImageWriter::kHeaderSize + SaveImageWriter::kTrailerSize;
// With a 308-byte header and 56-byte slot headers, the slot headers start at 312 and the slot data
// at 312 + 10 * 60 = 912.
constexpr int kSlotDataAt =
    kSlotHeadersAt + SaveImageWriter::kSlots * (SaveImageWriter::kSlotHeaderSize + SaveImageWriter::kTrailerSize);
}  // namespace

std::vector<uint8_t> SaveImageWriter::Build() const {
  std::vector<uint8_t> image(MC_IMAGE_SIZE, 0);
  uint8_t* file = image.data();
  // The copies aren't bounded: a block longer than its size would run into its own trailer and
  // beyond.
  std::copy(header_.begin(), header_.end(), file);
  Seal(file, kHeaderSize, 1);
  if (damageHeader_) file[10] ^= 0x40;
  for (int slot = 0; slot < kSlots; ++slot) {
    uint8_t* header = file + kSlotHeadersAt + (kSlotHeaderSize + kTrailerSize) * slot;
    uint8_t* data = file + kSlotDataAt + (kSlotDataSize + kTrailerSize) * slot;
    const bool used = !slotHeaders_[slot].empty();
    std::copy(slotHeaders_[slot].begin(), slotHeaders_[slot].end(), header);
    std::copy(slotData_[slot].begin(), slotData_[slot].end(), data);
    // An unused slot is sealed as well: its checksum holds, and only the flag 0 marks it.
    Seal(header, kSlotHeaderSize, used ? 1 : 0);
    Seal(data, kSlotDataSize, 1);
    // Searching the list flips the byte once however often the slot was named; a second flip would
    // restore it.
    if (std::find(damagedSlotHeaders_.begin(), damagedSlotHeaders_.end(), slot) != damagedSlotHeaders_.end()) {
      header[3] ^= 0x11;
    }
    if (std::find(damagedSlotData_.begin(), damagedSlotData_.end(), slot) != damagedSlotData_.end()) {
      data[100] ^= 0x11;
    }
  }
  for (int i = 0; i < MC_FILE_COUNT; ++i) {
    image[MC_PRESENCE + i] = 1;
  }
  WriteU32LE(&image[MC_DISPLAY_WIDTH], 640);
  WriteU32LE(&image[MC_DISPLAY_HEIGHT], 480);
  WriteU32LE(&image[MC_DISPLAY_WINDOWED], 1);
  return image;
}

}  // namespace formats
