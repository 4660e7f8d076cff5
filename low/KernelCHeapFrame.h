#pragma once
// A handle on one run of blocks of a heap; embedded by value, never copied.

class CHeapFrame {
 public:
  CHeapFrame() = default;
  CHeapFrame(const CHeapFrame&) = delete;
  CHeapFrame& operator=(const CHeapFrame&) = delete;
};
