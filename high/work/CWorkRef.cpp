#include "high/work/CWorkRef.h"

#include <unordered_map>

#include "high/work/CWork.h"

namespace {

// The serial of every linked work.
std::unordered_map<const CWork*, uint32_t>& Serials() {
  static std::unordered_map<const CWork*, uint32_t> serials;
  return serials;
}
uint32_t sNextSerial = 0;

}  // namespace

void CWorkRef::NoteLinked(const CWork* work) {
  if (++sNextSerial == 0) sNextSerial = 1;
  Serials()[work] = sNextSerial;
}

void CWorkRef::NoteUnlinked(const CWork* work) { Serials().erase(work); }

CWorkRef CWorkRef::Of(const CWork* work) {
  CWorkRef ref;
  if (work == nullptr) return ref;
  const auto found = Serials().find(work);
  if (found == Serials().end()) return ref;
  ref.mWork = const_cast<CWork*>(work);
  ref.mSerial = found->second;
  return ref;
}

CWork* CWorkRef::GetLinked() const {
  if (mWork == nullptr) return nullptr;
  const auto found = Serials().find(mWork);
  return found != Serials().end() && found->second == mSerial ? mWork : nullptr;
}

CWork* CWorkRef::Get() const {
  CWork* work = GetLinked();
  return work != nullptr && !work->IsGone() ? work : nullptr;
}
