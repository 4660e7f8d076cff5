#pragma once
// A weak reference to a work that knows when the work is gone. Every link of a work into a work
// list gives it a new serial number, kept beside the work lists (never inside the work, so a
// destroyed work is never read); a reference holds the address with the serial it saw, and a
// later work in the same memory carries another serial.
#include <cstdint>

class CWork;

class CWorkRef {
 public:
  CWorkRef() = default;
  // The reference of a linked work; an empty reference for null or an unlinked work.
  static CWorkRef Of(const CWork* work);
  // The work while it is linked and not asked to end (life states 1 and 2); null otherwise.
  CWork* Get() const;
  // The work while it is still linked, whatever its life state; null once it was unlinked.
  CWork* GetLinked() const;
  bool IsEmpty() const { return mWork == nullptr; }
  void Clear() { *this = CWorkRef(); }

  // The work lists report every link and unlink.
  static void NoteLinked(const CWork* work);
  static void NoteUnlinked(const CWork* work);

 private:
  CWork* mWork = nullptr;
  uint32_t mSerial = 0;
};

// A checked reference typed as the work it was taken from. It is only made from a T, so the work
// it answers is that T while the reference holds.
template <class T>
class TWorkRef {
 public:
  TWorkRef() = default;
  TWorkRef(T* work) : mRef(CWorkRef::Of(work)) {}  // NOLINT: assigned from the creators

  // The work while it is linked and not asked to end; null otherwise.
  T* Get() const { return static_cast<T*>(mRef.Get()); }
  // The work while it is still linked, whatever its life state; null once it was unlinked.
  T* GetLinked() const { return static_cast<T*>(mRef.GetLinked()); }
  bool IsEmpty() const { return mRef.IsEmpty(); }
  void Clear() { mRef.Clear(); }
  // Lets go of a work that has ended or was asked to end.
  void DropGone() {
    if (Get() == nullptr) Clear();
  }
  // Asks the work to end while it runs, then lets it go.
  void Kill() {
    if (T* work = Get()) work->RequestKill();
    Clear();
  }

 private:
  CWorkRef mRef;
};
