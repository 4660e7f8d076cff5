#pragma once
// The smoke background: a translucent layer drifting slowly to the left behind popups and menus
// (the item-get sequence, the customize shop, the status menu, the continue dialog). It never
// closes by itself; its owner removes it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"

struct SLoadOne;

class CUIDSmorkBg : public CWork {
 public:
  // The layout file (chunk 0 the smoke model, chunk 1 its textures) and the front level (3 behind
  // the shop and menus, 4 behind the continue dialog). Null when there is no memory.
  [[nodiscard]] static CUIDSmorkBg* Create(SLoadOne* file, int16_t frontLevel);

  CUIDSmorkBg(SLoadOne* file, int16_t frontLevel) : mpFile(file), mFrontLevel(frontLevel) {}
  void Move() override;
  void OnExit() override { mLayout.Release(); }
  void Draw() override { mLayout.Draw(); }
  void OnKillRequest() override {}

  CUIDLayout& GetLayout() { return mLayout; }

 private:
  SLoadOne* mpFile;
  CUIDLayout mLayout;
  int16_t mFrontLevel;
};
