#pragma once
// A weak reference to a work that knows when the work is gone. It keeps the address, the list
// and the serial number of the work; Get finds the address in that list before it looks at the
// work, so a work that was destroyed is never read, and a later work in the same memory has
// another serial.
#include <cstdint>

class CWork;

class CWorkRef {
 public:
  CWorkRef() = default;
  // The reference of a linked work; an empty reference for null or an unlinked work.
  static CWorkRef Of(const CWork* work);
  // The work while it is linked and not asked to end (life states 1 and 2); null otherwise.
  CWork* Get() const;
  // The work while it is still linked, whatever its life state; null once it was destroyed.
  CWork* GetLinked() const;
  bool IsEmpty() const { return mWork == nullptr; }
  void Clear() { *this = CWorkRef(); }
  bool operator==(const CWorkRef& other) const = default;

 private:
  CWork* mWork = nullptr;
  int32_t mList = -1;
  uint32_t mSerial = 0;
};
