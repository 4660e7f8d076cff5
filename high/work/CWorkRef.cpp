#include "high/work/CWorkRef.h"

#include <cstddef>
#include <vector>

#include "high/work/CWork.h"

namespace {

// The serial of every linked work, in an open-addressed table (linear probing, removal by
// shifting the following entries back): a link or an unlink touches no general heap, except when
// the table doubles, which a room's steady state never asks for. The table starts small and grows
// with the works linked at once: every checked reference reads it each frame, after passes that
// sweep the caches, and a small table keeps more of itself cached between them.
class SerialTable {
 public:
  void Set(const CWork* work, uint32_t serial) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[Find(work)];
    if (slot.work == nullptr) ++count_;
    slot = Slot{work, serial};
  }

  // 0 when the work is not linked (serials start at 1).
  uint32_t Get(const CWork* work) const {
    return data_ != nullptr ? data_[Find(work)].serial : 0;
  }

  void Erase(const CWork* work) {
    if (slots_.empty()) return;
    size_t hole = Find(work);
    if (slots_[hole].work == nullptr) return;
    --count_;
    // Entries after the hole that probed past it move back into it.
    for (size_t next = (hole + 1) & mask_; slots_[next].work != nullptr; next = (next + 1) & mask_) {
      const size_t home = Home(slots_[next].work);
      // `next` may fill the hole when its home is not in (hole, next], cyclically.
      const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (between) continue;
      slots_[hole] = slots_[next];
      hole = next;
    }
    slots_[hole] = Slot{};
  }

 private:
  struct Slot {
    const CWork* work = nullptr;
    uint32_t serial = 0;
  };

  size_t Home(const CWork* work) const {
    const uint64_t key = reinterpret_cast<uintptr_t>(work) >> 4;
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }

  // The work's slot, or the empty slot where it would go.
  size_t Find(const CWork* work) const {
    size_t at = Home(work);
    while (data_[at].work != nullptr && data_[at].work != work) at = (at + 1) & mask_;
    return at;
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{});
    data_ = slots_.data();
    mask_ = slots_.size() - 1;
    count_ = 0;
    for (const Slot& slot : old) {
      if (slot.work != nullptr) Set(slot.work, slot.serial);
    }
  }

  static constexpr size_t kFirstSlots = 256;
  std::vector<Slot> slots_;
  // The slots and their count less one, read by every lookup.
  const Slot* data_ = nullptr;
  size_t mask_ = 0;
  size_t count_ = 0;
};

// Constant-initialised: a lookup pays no guard of a first use.
constinit SerialTable gSerials;

SerialTable& Serials() { return gSerials; }
uint32_t sNextSerial = 0;

}  // namespace

void CWorkRef::NoteLinked(const CWork* work) {
  if (++sNextSerial == 0) sNextSerial = 1;
  Serials().Set(work, sNextSerial);
}

void CWorkRef::NoteUnlinked(const CWork* work) { Serials().Erase(work); }

CWorkRef CWorkRef::Of(const CWork* work) {
  CWorkRef ref;
  if (work == nullptr) return ref;
  const uint32_t serial = Serials().Get(work);
  if (serial == 0) return ref;
  ref.mWork = const_cast<CWork*>(work);
  ref.mSerial = serial;
  return ref;
}

CWork* CWorkRef::GetLinked() const {
  if (mWork == nullptr) return nullptr;
  return Serials().Get(mWork) == mSerial ? mWork : nullptr;
}

CWork* CWorkRef::Get() const {
  CWork* work = GetLinked();
  return work != nullptr && !work->IsGone() ? work : nullptr;
}
