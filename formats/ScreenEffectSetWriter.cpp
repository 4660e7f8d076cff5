/*
 * Appends the sets to one growing buffer, reserving each table first and filling in its offsets as
 * the data behind them is placed.
 */
#include "formats/ScreenEffectSetWriter.h"

#include "low/LittleEndian.h"

namespace formats {

std::vector<uint8_t> WriteScreenEffectSets(const std::vector<ScreenEffectSet>& sets) {
  std::vector<uint8_t> out(8 + 4 * sets.size(), 0);
  WriteU32LE(out.data() + 4, static_cast<uint32_t>(sets.size()));
  for (size_t s = 0; s < sets.size(); ++s) {
    const ScreenEffectSet& set = sets[s];
    // An absent set still counts in the header and keeps its offset 0.
    if (set.absent) {
      continue;
    }
    const size_t start = out.size();
    WriteU32LE(out.data() + 8 + 4 * s, static_cast<uint32_t>(start));
    const size_t table = 8 + 8 * set.entries.size();
    out.resize(start + table, 0);
    WriteU16LE(out.data() + start + 4, static_cast<uint16_t>(set.entries.size()));
    out[start + 6] = set.version;
    for (size_t i = 0; i < set.entries.size(); ++i) {
      const ScreenEffectEntry& entry = set.entries[i];
      WriteU32LE(out.data() + start + 8 + 8 * i, entry.kind);
      if (entry.record.empty()) {
        continue;
      }
      // Record offsets count from the set's start: with two entries the table takes 24 bytes, so
      // the first record is at 24 wherever the set lies.
      const size_t at = out.size();
      WriteU32LE(out.data() + start + 12 + 8 * i, static_cast<uint32_t>(at - start));
      out.insert(out.end(), entry.record.begin(), entry.record.end());
    }
  }
  return out;
}

}  // namespace formats
