#pragma once
// The customize shop logic: its pages of items, skills, guns, weapons and styles.
#include <cstdint>

class CCustomize {
 public:
  // Opens on a page; with preload the page's files are loaded at once.
  void Start(int page, uint8_t preload);
  // One step per frame.
  void Update();
  // The shop has closed.
  bool IsEnd() const;
};
