#pragma once
// The game options page of the options menu: the turbo option (only outside a mission) and the
// lock-on cursor option, and the exit item, which finishes the page with the value 2.
#include "game/ui/front/CUIDOption.h"

class CUIDGameOptions : public CUIDOptionScreen {
 public:
  static constexpr int kLayouts = 3;
  static CUIDGameOptions* Create(SLoadOne* file);

  explicit CUIDGameOptions(SLoadOne* file) : CUIDOptionScreen(file) { mVisible = 0; }
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }

 private:
  void Menu();
  void ShowValues();

  CUIDLayout mLayout[kLayouts];
};
