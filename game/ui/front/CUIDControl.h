#pragma once
// The controller configuration page of the options menu: which physical pad button acts as each
// of the 15 buttons the game reads (the key-assignment table of the settings). It can be left
// only when every physical button is used exactly once; it then finishes with the value 15.
#include "game/ui/front/CUIDOption.h"

class CUIDControl : public CUIDOptionScreen {
 public:
  static constexpr int kLayouts = 6;
  static constexpr int kRows = 17;
  static constexpr int kLeaveRow = 15;
  static constexpr int kDefaultsRow = 16;
  static CUIDControl* Create(SLoadOne* file);

  explicit CUIDControl(SLoadOne* file) : CUIDOptionScreen(file) { mVisible = 0; }
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // Each binding row's icon part shows the button now assigned to the row's slot.
  void ShowAssignments();
  // Every physical button is used exactly once.
  static bool IsAssignmentComplete();
  // The button slot a row edits (-1 for rows 15 and 16).
  static int RowSlot(int row);

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }
  // The exit of the six-layout configuration pages (this one and the keyboard's): the layouts go.
  static void ReleaseLayouts(CUIDLayout (&layouts)[kLayouts]);

  uint8_t mCapture = 0;
  uint8_t mWarning = 0;

 private:
  void Menu();
  void Capture();
  void Navigate();
  void RestoreDefaults();
  void UpdateParts();
  CModel* LabelModel(int row, int* part);

  CUIDLayout mLayout[kLayouts];
};
