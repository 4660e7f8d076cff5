/*
 * Builds boot files in memory from generated content, a plain picture and a one-tone sound bank
 * among them, keyed by file number; DataPack turns such a map into a pack indexed by that number.
 */
#include "formats/BootFiles.h"

#include "formats/PackWriter.h"
#include "formats/SoundWriter.h"
#include "formats/Tim2Writer.h"

namespace formats {

std::vector<uint8_t> LoadingPicture() {
  Tim2Spec spec;
  spec.imageType = 5;
  spec.clutType = 3;
  spec.width = 256;
  spec.height = 128;
  spec.clutColours = 256;
  // Each texel is index 1 and the whole palette is one colour, so the picture is a single colour.
  spec.image.assign(256 * 128, 1);
  spec.clut = SolidPixels32(256, 1, 0xFFFFFFFFu);
  return WriteTim2(spec);
}

std::map<int, std::vector<uint8_t>> BootFiles(uint32_t bankArea) {
  const sound::SimpleBank bank =
      sound::MakeSimpleBank({sound::AdpcmEncode(sound::Sine(440, 22050, 280, 8000))}, 22050);
  std::vector<uint32_t> sizes(16, 0x1000);
  sizes[0] = bankArea;
  return {{168, sound::MemoryMap({sizes})},
          {169, sound::SequenceTable({sound::Entry{}})},
          {170, bank.header},
          {171, bank.data},
          {2831, LoadingPicture()}};
}

std::vector<uint8_t> DataPack(const std::map<int, std::vector<uint8_t>>& files) {
  PackWriter pack;
  // With no files last is -1 and no entry is added; a largest number of 2831 gives 2,832 entries.
  const int last = files.empty() ? -1 : files.rbegin()->first;
  for (int i = 0; i <= last; ++i) {
    auto at = files.find(i);
    if (at != files.end()) {
      pack.AddEntry(at->second);
    } else {
      pack.AddEntry(16);
    }
  }
  return pack.Build();
}

}  // namespace formats
