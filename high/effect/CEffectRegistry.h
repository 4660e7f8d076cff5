#pragma once
// The number-to-record tables of the effect engine: a count and N entries {16-bit number, record},
// filled in order and searched linearly. The records lie in loaded package memory and are used in
// place. Each table decides what a full table does; registering a number that is present keeps
// the first record.
#include <cstdint>

enum class EffectRegistryAdd {
  kPresent,  // the number was registered already; the first record stays
  kAdded,
  kFull,
};

template <int N>
class CEffectRegistry {
 public:
  constexpr CEffectRegistry() { Reset(); }

  constexpr void Reset() {
    mCount = 0;
    for (Entry& entry : mEntries) entry = Entry{-1, nullptr};
  }

  uint8_t* Find(int16_t no) const {
    for (int i = 0; i < mCount; ++i) {
      if (mEntries[i].no == no) return mEntries[i].record;
    }
    return nullptr;
  }

  // fullFirst: a full table refuses even a number that is present.
  EffectRegistryAdd Add(uint8_t* record, int16_t no, bool fullFirst) {
    if (fullFirst && mCount >= N) return EffectRegistryAdd::kFull;
    if (Find(no) != nullptr) return EffectRegistryAdd::kPresent;
    if (mCount >= N) return EffectRegistryAdd::kFull;
    mEntries[mCount] = Entry{no, record};
    ++mCount;
    return EffectRegistryAdd::kAdded;
  }

  int Count() const { return mCount; }

 private:
  struct Entry {
    int16_t no;
    uint8_t* record;
  };
  int16_t mCount = 0;
  Entry mEntries[N] = {};
};
