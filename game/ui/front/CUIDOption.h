#pragma once
// The options menu's screens (works of list 44): the option list and the setting pages (game
// options, keyboard and controller configuration). Each is made from its page file; its owner
// shows or hides it, tells it whether it runs in a mission, reopens it, and reads its value once
// per frame: -1 while the player is on it, then the list's chosen item (0 game options, 7
// keyboard, 8 controller, 10 leave) or a setting page's finishing value (2 game options, 15
// keyboard and controller). A screen whose set-up failed draws nothing and answers the value that
// leaves it at once; its owner removes it.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"

struct SLoadOne;

class CUIDOptionScreen : public CWork {
 public:
  explicit CUIDOptionScreen(SLoadOne* file) : mpFile(file) {}
  void OnKillRequest() override {}
  const SLoadOne* GetFile() const { return mpFile; }

  // Shown again at its opening step, without a value.
  void Reopen() {
    mVisible = 1;
    mReopen = 1;
    mValue = -1;
  }
  // The controller page starts again from the current assignments.
  void ResetContents() { mResetReq = 1; }

  uint8_t mVisible = 1;
  uint8_t mInMission = 0;
  uint8_t mReopen = 0;
  uint8_t mResetReq = 0;
  int32_t mValue = -1;
  int8_t mCursor = 0;

 protected:
  // Steps shared by the option screens.
  enum : uint8_t { STEP_INIT = 0, STEP_MENU = 1, STEP_CLOSED = 2, STEP_FAILED = 3 };

  // Sets up `count` layouts from the page file (layout k: textures chunk 2k, model chunk 2k + 1).
  static bool SetUpLayouts(SLoadOne* file, CUIDLayout* layouts, int count);
  // The owner's reopen, taken at the start of a move: back to the menu with the cursor on the
  // first item (a failed screen only answers its value again). True when taken.
  bool TakeReopen(int32_t failedValue);
  // A failed set-up: reported, and the screen answers `value` from now on without drawing.
  void Fail(const char* source, int line, int32_t value);
  // A help text, started only when it changes (restarting it would type it anew every frame).
  void ShowHelp(int message);
  void ShowHelpText(const char* text);

  SLoadOne* mpFile;
  int32_t mHelpShown = -1;
  const char* mpHelpText = nullptr;
};

class CUIDOption : public CUIDOptionScreen {
 public:
  static constexpr int kLayouts = 4;
  static CUIDOption* Create(SLoadOne* file);

  explicit CUIDOption(SLoadOne* file) : CUIDOptionScreen(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // The lowest vertical coordinate of a part's vertices, and a vertical shift of all of them.
  static float GetPartBottom(CModel* model, int part);
  static void MovePart(CModel* model, int part, float dy);
  // The help text of the resolution item in a language index (null for language 0, which shows
  // a message).
  static const char* ResolutionHelp(int language);
  // The name shown for a display mode: the mode's "WxH", or the window's size for -1.
  static int ResolutionName(int index, char* out, int capacity);

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }

  // Items whose page the installation lacks, a bit each (set by the owner): drawn dark, and the
  // cursor passes them by.
  uint16_t mMissing = 0;
  uint8_t mResolutionChanged = 0;
  int32_t mModeChosen = -1;
  int32_t mModeApplied = -1;
  int32_t mModeStart = -1;
  int32_t mModeCount = 0;

 private:
  void Menu();
  void MenuInput();
  void Prompt();
  void ChangeValue(int direction);
  // The next item the cursor can stand on, down (1) or up (-1) from `item`.
  int8_t NextItem(int item, int direction) const;
  void UpdateParts();
  void PlaceRows();
  int HelpMessage() const;

  CUIDLayout mLayout[kLayouts];
};
