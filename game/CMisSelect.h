#pragma once
// The menu between missions: the mission-select screen and its pages. The game-main scene's save
// state and the result scene run single pages of it.
#include <cstdint>

class CMisSelect {
 public:
  // State 0 on a page (0 the whole menu), with the page's parameter, value and flag.
  void Start(int page, int parameter, int value, int flag);
  // One step per frame.
  void Update();
  // The last page's result once the menu has ended (1 chosen, 2 cancelled), else 0.
  int32_t GetResult() const;
};
