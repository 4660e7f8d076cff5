#pragma once
// The key configuration page of the options menu: which keyboard key stands for each of fifteen
// pad buttons. It edits a working copy of the key binding table (the four move keys and START
// stay fixed) and puts it in use only when the player confirms bindings that are all different
// and free of the fixed second keys; it then finishes with the value 15.
#include <cstdint>

#include "game/ui/front/CUIDControl.h"
#include "game/ui/front/CUIDOption.h"
#include "win32/WinKeyboard.h"

class CUIDKeybord : public CUIDOptionScreen {
 public:
  static constexpr int kLayouts = CUIDControl::kLayouts;
  static constexpr int kItems = 17;
  static constexpr int kConfirmItem = 15;
  static constexpr int kDefaultsItem = 16;
  static CUIDKeybord* Create(SLoadOne* file);

  explicit CUIDKeybord(SLoadOne* file) : CUIDOptionScreen(file) {}
  void Move() override;
  void OnExit() override { CUIDControl::ReleaseLayouts(mLayout); }
  void Draw() override;

  // The binding slot of an item (-1 for the confirm and defaults items).
  static int ItemSlot(int item);
  // No two slots hold the same key and none holds a fixed second key.
  static bool IsValid(const uint32_t* table);
  // Whether a key can be bound at all.
  static bool IsBindable(uint32_t key);
  // The displayed name of a key code (its own character in upper case when not in the table).
  static const char* KeyName(uint32_t key, char* own);

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }

  uint32_t mCopy[KEY_BINDING_SLOTS] = {};
  uint8_t mWaiting = 0;
  uint8_t mErrorShown = 0;
  uint8_t mDrawNames = 0;

 private:
  void Run();
  void Navigate(uint16_t moved, uint16_t pressed);
  void Colours();
  void DrawNames();

  CUIDLayout mLayout[kLayouts];
};
