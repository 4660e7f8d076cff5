#pragma once
// The options menu's screens (works of list 44): the list and the five setting pages. Each is
// made from its page file; its owner shows or hides it, tells it whether it runs in a mission,
// reopens it, and reads its value once per frame: the list's choice (-1 while none is made), a
// setting page's finishing value (2 game options, 3 language, 1 brightness, 15 keyboard and
// controller) once the player leaves it. The language and controller pages can reset their
// contents.
#include <cstdint>

#include "high/work/CWork.h"

struct SLoadOne;

class CUIDOptionScreen : public CWork {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  // Shown again at its opening step, without a value.
  void Reopen() {
    mVisible = 1;
    mReopen = 1;
    mValue = -1;
  }
  // The language and controller pages start again from the current settings.
  void ResetContents() { mResetReq = 1; }

  uint8_t mVisible = 1;
  uint8_t mInMission = 0;
  uint8_t mReopen = 0;
  uint8_t mResetReq = 0;
  int32_t mValue = -1;
};

class CUIDOption : public CUIDOptionScreen {
 public:
  static CUIDOption* Create(SLoadOne* file);
};
class CUIDGameOptions : public CUIDOptionScreen {
 public:
  static CUIDGameOptions* Create(SLoadOne* file);
};
class CUIDLanguage : public CUIDOptionScreen {
 public:
  static CUIDLanguage* Create(SLoadOne* file);
};
class CUIDBright : public CUIDOptionScreen {
 public:
  static CUIDBright* Create(SLoadOne* file);
};
class CUIDKeybord : public CUIDOptionScreen {
 public:
  static CUIDKeybord* Create(SLoadOne* file);
};
class CUIDControl : public CUIDOptionScreen {
 public:
  static CUIDControl* Create(SLoadOne* file);
};
