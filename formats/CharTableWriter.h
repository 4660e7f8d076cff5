#pragma once
// Character tables (little-endian): programs built command by command, motion sets
// with their MT_SET entries and keys, laid out in table mode 0 or 1.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/world/CCharTblMgr.h"
#include "low/LittleEndian.h"

namespace formats {

// One entry's program; positions count from the program's first byte.
class CharProgram {
 public:
  size_t Here() const { return bytes.size(); }
  CharProgram& End(int16_t threshold, uint8_t flags) { return Put({0, 0}).Put16(threshold).Put({flags, 0}); }
  // Starts motion set (group, index); start CHARTBL_FRAME_OWN the motion's own start frame.
  CharProgram& Motion(uint8_t group, uint8_t index, uint8_t loop = 0, int16_t start = CHARTBL_FRAME_OWN, uint8_t interpolation = 0,
                      uint8_t frames = 0) {
    return Put({1, loop, interpolation, frames, group, index}).Put16(start);
  }
  // Continues at a position before (or at) this command.
  CharProgram& JumpTo(size_t target) {
    const size_t at = Here();
    return Put({2, 0}).Put16(static_cast<int16_t>(static_cast<int64_t>(at) + 2 - static_cast<int64_t>(target)));
  }
  CharProgram& Triggers(int set, std::initializer_list<uint8_t> five) {
    return Put({static_cast<uint8_t>(3 + set)}).Put(five);
  }
  CharProgram& AttackStatus(uint8_t n) { return Put({6, n}); }
  // Activates collision numbers on the layer for the frames (negative: until released).
  CharProgram& Volumes(uint8_t layer, int16_t frames, std::initializer_list<uint8_t> numbers) {
    Put({static_cast<uint8_t>(15 + numbers.size()), layer}).Put16(frames);
    for (const uint8_t n : numbers) Put({n, 0});
    return *this;
  }
  CharProgram& Put(std::initializer_list<uint8_t> raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
  CharProgram& Put16(int16_t v) {
    const size_t at = bytes.size();
    bytes.resize(at + 2);
    WriteU16LE(&bytes[at], static_cast<uint16_t>(v));
    return *this;
  }

  std::vector<uint8_t> bytes;
};

struct MtSetEntry {
  uint8_t layer = 0;
  uint8_t flag = 0;      // loop: 0 off, 1 on, 2 the motion's own
  uint8_t keepRoot = 1;
  uint16_t motion = 0;   // bank x 100 + index
};

struct CharKey {
  char code = '0';
  uint8_t layer = CHARTBL_ANY_LAYER;
  uint8_t p1 = 0;
  uint8_t p2 = 0;
  uint16_t frame = 0;
  uint16_t p3 = 0;       // codes '4'-'9'
};

struct MotionSet {
  std::vector<MtSetEntry> entries;
  std::vector<CharKey> keys;
};

struct CharTableSpec {
  int mode = 1;
  std::vector<std::vector<CharProgram>> groups;       // group, entry
  // Entries of a group whose programs are the same bytes point at one copy (a large table stays
  // within the 16-bit offsets).
  bool shareSamePrograms = false;
  std::vector<std::vector<MotionSet>> motionSets;     // motion-set group, index
};

inline void PutU16(std::vector<uint8_t>* out, size_t at, uint32_t v) { WriteU16LE(&(*out)[at], static_cast<uint16_t>(v)); }

inline std::vector<uint8_t> WriteCharTable(const CharTableSpec& spec) {
  const bool sectioned = spec.mode == 0;
  std::vector<uint8_t> out(6, 0);
  // Mode 0 sections lead with the offset of their table (2: right after it).
  const auto section = [&](size_t headerAt) {
    const size_t at = out.size();
    PutU16(&out, headerAt, static_cast<uint32_t>(at));
    if (sectioned) {
      out.resize(at + 2);
      PutU16(&out, at, 2);
    }
    return out.size();
  };

  const size_t groupTable = section(0);
  out.resize(groupTable + 2 * spec.groups.size() + 2);
  PutU16(&out, groupTable + 2 * spec.groups.size(), 0xFFFF);
  for (size_t g = 0; g < spec.groups.size(); ++g) {
    const size_t groupStart = out.size();
    PutU16(&out, groupTable + 2 * g, static_cast<uint32_t>(groupStart - groupTable));
    const auto& entries = spec.groups[g];
    out.resize(groupStart + 2 * entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
      size_t same = 0;
      while (spec.shareSamePrograms && same < e && entries[same].bytes != entries[e].bytes) ++same;
      if (spec.shareSamePrograms && same < e) {
        PutU16(&out, groupStart + 2 * e, ReadU16LE(&out[groupStart + 2 * same]));
        continue;
      }
      PutU16(&out, groupStart + 2 * e, static_cast<uint32_t>(out.size() - groupStart));
      out.insert(out.end(), entries[e].bytes.begin(), entries[e].bytes.end());
    }
  }

  const size_t setTable = section(2);
  out.resize(setTable + 2 * spec.motionSets.size());
  for (size_t g = 0; g < spec.motionSets.size(); ++g) {
    const size_t groupStart = out.size();
    PutU16(&out, setTable + 2 * g, static_cast<uint32_t>(groupStart - setTable));
    const auto& sets = spec.motionSets[g];
    out.resize(groupStart + 2 * sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
      PutU16(&out, groupStart + 2 * i, static_cast<uint32_t>(out.size() - groupStart));
      const MotionSet& set = sets[i];
      out.push_back(static_cast<uint8_t>(set.entries.size()));
      out.push_back(0);
      for (const MtSetEntry& e : set.entries) {
        out.insert(out.end(), {e.layer, e.flag, e.keepRoot, 0, 0, 0});
        PutU16(&out, out.size() - 2, e.motion);
      }
      out.push_back(static_cast<uint8_t>(set.keys.size()));
      out.push_back(0);
      for (const CharKey& k : set.keys) {
        out.insert(out.end(), {static_cast<uint8_t>(k.code), k.layer, k.p1, k.p2, 0, 0});
        PutU16(&out, out.size() - 2, k.frame);
        if (k.code >= '4') {
          out.insert(out.end(), {0, 0});
          PutU16(&out, out.size() - 2, k.p3);
        }
      }
    }
  }
  PutU16(&out, 4, static_cast<uint32_t>(out.size()));
  return out;
}

// A motion set playing bank motion `motion` (bank x 100 + index) on both layers.
inline MotionSet BothLayers(uint16_t motion, std::vector<CharKey> keys = {}) {
  return MotionSet{{{0, 0, 1, motion}, {1, 0, 1, motion}}, std::move(keys)};
}

}  // namespace formats
