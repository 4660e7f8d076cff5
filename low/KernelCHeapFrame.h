#pragma once
// A handle on one contiguous run of blocks of a heap; released whole.

class CHeapFrame {
 public:
  CHeapFrame() = default;
  ~CHeapFrame();
  CHeapFrame(const CHeapFrame&) = delete;
  CHeapFrame& operator=(const CHeapFrame&) = delete;

  // True when the frame held memory; the frame is empty afterwards in every case.
  bool Release();
};
