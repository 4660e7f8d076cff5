#pragma once
// A frame on a CMemMgr: opened on top of the open frames, allocates from the manager's
// current pointer, and on closing returns the pointer to where it was when opened.
#include <cstdint>

class CMemMgr;

class CMemFrame {
 public:
  CMemFrame() = default;
  ~CMemFrame();
  CMemFrame(const CMemFrame&) = delete;
  CMemFrame& operator=(const CMemFrame&) = delete;

  bool Open(CMemMgr* manager);
  bool Close();
  // Null when the frame is not open, not the innermost one, or the area is full.
  void* Alloc(int size);

  CMemMgr* GetManager() const { return manager_; }
  int GetLevel() const { return level_; }

 private:
  CMemMgr* manager_ = nullptr;
  uintptr_t savedTop_ = 0;
  int level_ = 0;
};
