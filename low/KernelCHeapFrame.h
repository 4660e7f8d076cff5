#pragma once
// A handle on one contiguous run of blocks of a CHeapMgr, released whole.

class CHeapMgr;

class CHeapFrame {
 public:
  CHeapFrame() = default;
  ~CHeapFrame();
  CHeapFrame(const CHeapFrame&) = delete;
  CHeapFrame& operator=(const CHeapFrame&) = delete;

  void* Alloc(CHeapMgr* heap, unsigned size);
  bool Release();
  void* GetAddress() const { return address_; }

 private:
  void* address_ = nullptr;
};
